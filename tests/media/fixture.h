// The media tests' fixture files, below tests/data/media/.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace skarvel::testing_fixture {

// The bytes of tests/data/media/<path>; a missing or empty file fails the test.
inline std::string media_fixture(const std::string& path) {
    std::ifstream in(std::string(SKARVEL_TEST_DATA) + "/media/" + path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    if (s.str().empty()) ADD_FAILURE() << "missing fixture " << path;
    return s.str();
}

}  // namespace skarvel::testing_fixture
