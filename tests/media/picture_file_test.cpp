// Loading picture files by name: the extension rule, the two messages word
// for word, names written for Windows, and files that are not files. Also the
// error box's full-stop rule that those messages pass through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/picture_file.h"

namespace fs = std::filesystem;

namespace skarvel {
namespace {

TEST(PictureExtension, IsTheTextAfterTheLastDotOfTheLastComponent) {
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {
        {"a.jpg", "jpg"},          {"buttons\\Demo.JPG", "JPG"}, {"x.tar.gz", "gz"},
        {".jpeg", "jpeg"},         {"file.", ""},                {"", ""},
        {"noext", ""},             {"dir.x\\file", ""},          {"dir.x/file", ""},
        {"c.jpg:stream", ""},      {"C:pic", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(picture_extension(c.name), c.ext) << c.name;
}

TEST(PictureExtension, FormatsInAnyCase) {
    struct Case {
        const char* ext;
        std::optional<PictureFormat> format;
    } cases[] = {
        {"jpg", PictureFormat::jpeg}, {"JPEG", PictureFormat::jpeg}, {"Bmp", PictureFormat::bmp},
        {"ICO", PictureFormat::ico},  {"png", PictureFormat::png},   {"GiF", PictureFormat::gif},
        {"wmf", PictureFormat::wmf},  {"EMF", PictureFormat::emf},   {"jpe", std::nullopt},
        {"tif", std::nullopt},        {"", std::nullopt},            {"jpg ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(picture_format_for_extension(c.ext), c.format) << c.ext;
}

// Each test runs in a fresh folder of its own as the current directory, since
// relative names resolve against it.
class LoadPicture : public testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        folder = fs::temp_directory_path() /
                 ("skarvel-media-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    void copy_fixture(const std::string& file, const fs::path& to) {
        fs::create_directories(folder / to.parent_path());
        fs::copy_file(fs::path(SKARVEL_TEST_DATA) / "media" / file, folder / to);
    }
    std::string error_of(const std::string& name) {
        try {
            load_picture_file(*media, name);
        } catch (const PictureError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no PictureError for " << name;
        return {};
    }

    fs::path previous, folder;
    std::unique_ptr<Media> media = make_media();
};

TEST_F(LoadPicture, UnknownExtensionMessage) {
    std::ofstream("notes.txt") << "text";
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Unknown picture file extension (.)"},
        {"notes.txt", "Unknown picture file extension (.txt)"},  // checked before the file is opened
        {"buttons\\Pic.TIFF", "Unknown picture file extension (.TIFF)"},
        // A name that ends in a dot has no extension, and is told so.
        {"pic.", "Picture file name pic. ends in a dot: it has no extension"},
        {"screens\\x.jpg.", "Picture file name screens\\x.jpg. ends in a dot: it has no extension"},
        {"noext", "Unknown picture file extension (.)"},
        {"dir.jpg\\noext", "Unknown picture file extension (.)"},
        {"missing.Jpe", "Unknown picture file extension (.Jpe)"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.name), c.message) << c.name;
}

TEST_F(LoadPicture, CannotOpenMessageKeepsTheNameAsPassed) {
    copy_fixture("two_halves.jpg", "Buttons/Demo.JPG");
    for (const char* name : {"missing.jpg", "BUTTONS\\missing.JPG", "nowhere\\Demo.JPG", "Buttons\\Demo.JPG\\x.jpg"})
        EXPECT_EQ(error_of(name), std::string("Cannot open file ") + name);

    if (::geteuid() != 0) {  // permissions do not stop root
        copy_fixture("two_halves.jpg", "locked.jpg");
        fs::permissions("locked.jpg", fs::perms::none);
        EXPECT_EQ(error_of("locked.jpg"), "Cannot open file locked.jpg");
    }
}

// What is not a plain file is refused before a byte of it is read, saying
// what it is; the kernel's files too, which give no true size (pagemap alone
// would be read for hundreds of megabytes).
TEST_F(LoadPicture, SpecialFilesAreRefusedUnread) {
    fs::create_directory("folder.jpg");
    ASSERT_EQ(::mkfifo("pipe.jpg", 0644), 0);  // no writer: opening must not wait for one
    fs::create_symlink("/dev/null", "null.png");
    fs::create_symlink("/dev/zero", "zero.jpg");
    fs::create_symlink("/proc/self/pagemap", "pagemap.jpg");
    fs::create_symlink("/proc/self/status", "status.jpg");  // size 0, yet it holds text
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"folder.jpg", "Cannot open file folder.jpg (it is a folder)"},
        {"pipe.jpg", "Cannot open file pipe.jpg (it is a pipe, not a file)"},
        {"null.png", "Cannot open file null.png (it is a device, not a file)"},
        {"zero.jpg", "Cannot open file zero.jpg (it is a device, not a file)"},
        {"pagemap.jpg", "Cannot open file pagemap.jpg (it is a system file, not a picture)"},
        {"status.jpg", "Cannot open file status.jpg (it is a system file, not a picture)"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.name), c.message);
}

TEST_F(LoadPicture, WindowsNamesResolve) {
    copy_fixture("two_halves.jpg", "Buttons/Demo.JPG");
    copy_fixture("colors.bmp", "Data/Pics/small.Bmp");
    const Pixmap demo = load_picture_file(*media, "buttons\\demo.jpg");
    EXPECT_EQ(demo.width, 16);
    EXPECT_EQ(demo.height, 8);
    EXPECT_EQ(load_picture_file(*media, "DATA\\PICS\\SMALL.BMP").width, 5);
    // An absolute name written with backslashes.
    copy_fixture("alpha.png", "abs/Pic.png");
    std::string absolute = (folder / "ABS" / "pic.PNG").string();
    for (char& c : absolute)
        if (c == '/') c = '\\';
    EXPECT_EQ(load_picture_file(*media, absolute).width, 4);
}

TEST_F(LoadPicture, DecoderMessagesNameTheFileAsPassed) {
    std::ofstream("Empty.png");
    copy_fixture("alpha.png", "shot.jpg");
    EXPECT_EQ(error_of("empty.PNG"), "File empty.PNG is empty");
    EXPECT_EQ(error_of("SHOT.jpg"), "File SHOT.jpg is not a JPEG picture");
}

TEST(ErrorBox, FullStopRule) {
    struct Case {
        std::string message;
        std::string shown;
    } cases[] = {
        {"Cannot open file a.jpg", "Cannot open file a.jpg."},
        {"Error 42", "Error 42."},
        {"Reason:", "Reason:."},
        {"Why?", "Why?."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"Unknown picture file extension (.)", "Unknown picture file extension (.)"},
        {"a,", "a,"},
        {"trailing ", "trailing "},
        {"", ""},
        {"Kūrė", "Kūrė."},                // ends in a byte over 0x80
        {"dash-", "dash-"},               // '-' comes before '.'
        {"slash/", "slash/."},            // '/' comes after it
    };
    for (const Case& c : cases) EXPECT_EQ(error_box_text(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace skarvel
