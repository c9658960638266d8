// The program's version, where skarvel-tool check finds it in the copies of
// the program a collection carries (the Linux and the Windows one) to tell
// two programs of different versions apart without running either.
extern "C" {
extern const char skarvel_version_mark[];
[[gnu::used]] const char skarvel_version_mark[] = "skarvel-version:" SKARVEL_VERSION_MARK ";";
}
