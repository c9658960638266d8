namespace skarvel {}
