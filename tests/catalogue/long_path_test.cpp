// Windows's long paths: a path whose full form reaches MAX_PATH is handed to
// the file calls in its long form, resolved against the working folder, and
// the files under a deep folder are found, read and listed through it.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "catalogue/native/native_files.h"
#include "test_files.h"

namespace skarvel {
namespace {

namespace fs = std::filesystem;

// The working folder for one test, put back afterwards.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(before_); }

private:
    fs::path before_;
};

// A folder under `base` whose full path is `length` characters long.
fs::path deep_folder(const fs::path& base, std::size_t length) {
    std::wstring path = base.native();
    const auto make = [&path] {
        EXPECT_TRUE(CreateDirectoryW((LR"(\\?\)" + path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    };
    while (path.size() + 1 + 50 < length) {
        path += L"\\" + std::wstring(49, L'd');
        make();
    }
    path += L"\\" + std::wstring(length - path.size() - 1, L'e');
    make();
    EXPECT_EQ(path.size(), length);
    return fs::path(path);
}

TEST(LongPath, ShortPathsGoAsTheyAre) {
    for (const wchar_t* given : {L"C:\\short\\name.ini", L"\\\\server\\share\\data\\data.ini", L"C:/with/slashes.ini",
                                 L"\\\\?\\C:\\already\\long"}) {
        EXPECT_EQ(native::long_form(given), given);
    }
    const std::wstring long_already = L"\\\\?\\C:\\" + std::wstring(300, L'x');
    EXPECT_EQ(native::long_form(long_already), long_already);
}

TEST(LongPath, FullPathsOverTheLimitTakeTheLongPrefix) {
    const std::wstring folder(270, L'a');
    struct Case {
        std::wstring given, expected;
    } cases[] = {
        {L"C:\\" + folder + L"\\data.ini", L"\\\\?\\C:\\" + folder + L"\\data.ini"},
        {L"C:/" + folder + L"/./x/../data.ini", L"\\\\?\\C:\\" + folder + L"\\data.ini"},
        {L"\\\\server\\share\\" + folder + L"\\data.ini", L"\\\\?\\UNC\\server\\share\\" + folder + L"\\data.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(native::long_form(c.given), c.expected);
}

TEST(LongPath, RelativeNamesAreMeasuredWithTheWorkingFolder) {
    test::TempDir dir;
    const fs::path base = fs::absolute(dir.path());
    ASSERT_LT(base.native().size(), 200u);
    const fs::path deep = deep_folder(base, 250);
    InFolder in(deep);
    // 250 + 1 + 5 = 256: still short, and passed on as it is.
    EXPECT_EQ(native::long_form(L"a.jpg"), L"a.jpg");
    // 250 + 1 + 15 = 266 characters: the long form of the full path.
    EXPECT_EQ(native::long_form(L"screens\\one.jpg"), L"\\\\?\\" + deep.native() + L"\\screens\\one.jpg");
    EXPECT_EQ(native::long_form(L"screens/../screens/one.jpg"), L"\\\\?\\" + deep.native() + L"\\screens\\one.jpg");
}

TEST(LongPath, FilesUnderADeepFolderAreReadAndListed) {
    test::TempDir dir;
    const fs::path deep = deep_folder(fs::absolute(dir.path()), 300);
    const std::wstring file = LR"(\\?\)" + deep.native() + L"\\data.ini";
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(h, "[Skarvel]\r\n", 11, &wrote, nullptr);
    CloseHandle(h);

    const fs::path plain = deep / L"data.ini";
    ASSERT_GT(plain.native().size(), 300u);
    const auto facts = native::file_facts(plain);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->kind, native::FileKind::regular);
    EXPECT_EQ(facts->size, 11);
    native::ReadOnlyFile in(plain);
    ASSERT_TRUE(in.is_open());
    char bytes[32] = {};
    EXPECT_EQ(in.read(bytes, sizeof bytes), 11);
    EXPECT_EQ(std::string(bytes, 11), "[Skarvel]\r\n");
    EXPECT_EQ(native::folder_names(deep), std::vector<std::string>{"data.ini"});
}

}  // namespace
}  // namespace skarvel
#endif
