// skarvel-tool fix DIR [--write]: lists what can be mended without asking
// the author anything, and with --write mends it:
//   - a catalogue file that mixes UTF-8 and Windows-1257 lines becomes UTF-8
//     line by line (each value keeps its letters; converting the file whole
//     would encode its UTF-8 lines twice);
//   - a file name in the catalogue that reaches its file only by ignoring
//     letter case is written as it is on disc;
//   - a screenshot or a header picture that is not its control's size is
//     fitted to it (scaled to cover, cut at the centre). The picture as it
//     was is kept beside the fitted one, under a name ending in -original.
// Exit status 0: nothing to mend, or all mended; 1: something to mend
// (without --write) or a failure; 2: called wrongly.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "browser/shape.h"
#include "catalogue/resolve.h"
#include "catalogue/text.h"
#include "toolkit/media.h"
#include "toolkit/open_target.h"
#include "toolkit/picture_file.h"
#include "tools/catalogue_edit.h"
#include "tools/check_collection.h"
#include "tools/commands.h"
#include "tools/picture_fit.h"

namespace skarvel::tool {
namespace {

namespace fs = std::filesystem;

int usage(const std::string& why) {
    std::fprintf(stderr, "skarvel-tool fix: %s\nusage: skarvel-tool fix DIR [--write]\n", why.c_str());
    return 2;
}

std::string windows_name(const fs::path& root, const fs::path& file) {
    std::string name = file.lexically_relative(root).generic_string();
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

// A picture to fit: where it is, the size it is shown at, and the catalogue
// values that name it (none for a header, whose name is the program's own).
struct Misfit {
    fs::path file;
    Size want;
    Size is;
    struct Use {
        CatalogueEdit* file;
        std::string section, key;
    };
    std::vector<Use> named_by;
};

class Fixer {
public:
    Fixer(fs::path root, bool write) : root_(std::move(root)), write_(write) {}

    int run() {
        std::vector<std::unique_ptr<CatalogueEdit>> files;
        std::vector<std::string> file_names;
        const auto open = [&](std::string_view name) -> CatalogueEdit* {
            const auto found = resolve_path("data\\" + std::string(name), root_);
            if (!found) return nullptr;
            files.push_back(std::make_unique<CatalogueEdit>(*found));
            file_names.push_back(found->lexically_relative(root_).generic_string());
            return files.back().get();
        };
        open(shape::title_file);
        std::vector<std::pair<CatalogueEdit*, std::string>> categories;
        for (const shape::Category& c : shape::categories)
            if (CatalogueEdit* e = open(c.file)) categories.emplace_back(e, file_names.back());

        // Encodings first: the names below are then read from the mended text.
        for (std::size_t i = 0; i < files.size(); ++i) {
            const auto [utf8, other] = files[i]->encodings();
            if (utf8 == 0 || other == 0) continue;
            const auto lines = [](int n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); };
            say(file_names[i] + ": mixes UTF-8 (" + lines(utf8) + ") with Windows-1257 (" + lines(other) + "): " + (write_ ? "made" : "to be made") + " UTF-8 line by line");
            files[i]->convert_to_utf8();
            changed_.insert(files[i].get());
        }

        std::map<fs::path, Misfit> misfits;
        for (auto& [edit, shown] : categories) {
            for (int n = 1; n <= shape::slot_count; ++n) {
                const std::string section = shape::slot_section(n);
                if (!edit->has_section(section)) continue;
                for (const shape::EntryKey& k : shape::entry_keys) {
                    if (k.role == shape::KeyRole::label || !edit->has_key(section, k.key)) continue;
                    const std::string value = edit->value(section, k.key);
                    if (value.size() < 3 || value.size() > k.max_bytes() || value == "none") continue;
                    if (k.role == shape::KeyRole::target && classify_target(value).kind != TargetKind::file) continue;
                    const Located where = locate(value, root_);
                    if (!where.path) continue;
                    if (where.case_only) mend_case(*edit, shown, section, k.key, value, *where.path);
                    if (k.role == shape::KeyRole::picture) {
                        Misfit& m = misfits[*where.path];
                        m.file = *where.path;
                        m.want = {shape::screenshot_size.width, shape::screenshot_size.height};
                        m.named_by.push_back({edit, section, std::string(k.key)});
                    }
                }
            }
        }
        for (const shape::Category& c : shape::categories) {
            const auto found = resolve_path(c.header_picture, root_);
            if (!found) continue;
            Misfit& m = misfits[*found];
            m.file = *found;
            m.want = {shape::header_size.width, shape::header_size.height};
        }
        for (auto& [path, misfit] : misfits) fit(misfit);

        if (write_) {
            for (auto& edit : files)
                if (changed_.contains(edit.get())) edit->commit();
        }
        if (count_ == 0) {
            std::printf("nothing to mend\n");
            return 0;
        }
        if (!write_) {
            std::printf("%d thing%s to mend: run again with --write to mend %s\n", count_, count_ == 1 ? "" : "s",
                        count_ == 1 ? "it" : "them");
            return 1;
        }
        std::printf("%d thing%s mended\n", count_, count_ == 1 ? "" : "s");
        return 0;
    }

private:
    void say(const std::string& what) {
        std::printf("%s\n", what.c_str());
        ++count_;
    }

    void mend_case(CatalogueEdit& edit, const std::string& shown, const std::string& section, std::string_view key,
                   const std::string& value, const fs::path& found) {
        const std::string on_disc = windows_name(root_, found);
        const std::optional<std::string> bytes = edit.encode(on_disc);
        if (!bytes || !is_valid_utf8(on_disc)) return;
        say(shown + " [" + section + "] " + std::string(key) + ": \"" + decode_for_display(value) + "\" " +
            (write_ ? "written" : "to be written") + " as on disc, \"" + on_disc + "\"");
        edit.set_value(section, key, *bytes);
        changed_.insert(&edit);
    }

    Media& media() {
        if (!media_) media_ = make_media();
        return *media_;
    }

    void fit(Misfit& m) {
        Pixmap picture;
        try {
            picture = read_picture(media(), m.file);
        } catch (const std::exception&) {
            return;  // check reports what does not load
        }
        if (picture.width == m.want.width && picture.height == m.want.height) return;
        const std::string shown = m.file.lexically_relative(root_).generic_string();
        std::string ext = m.file.extension().string();
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        const bool same_name = ext == ".jpg" || ext == ".jpeg" || ext == ".png";
        // Kept as it was, beside: never overwritten.
        fs::path keep = m.file.parent_path() / (m.file.stem().string() + "-original" + m.file.extension().string());
        for (int n = 2; fs::exists(keep); ++n)
            keep = m.file.parent_path() /
                   (m.file.stem().string() + "-original-" + std::to_string(n) + m.file.extension().string());
        fs::path to = m.file;
        if (!same_name) {
            to = m.file.parent_path() / (m.file.stem().string() + ".jpg");
            for (int n = 2; fs::exists(to); ++n)
                to = m.file.parent_path() / (m.file.stem().string() + "-" + std::to_string(n) + ".jpg");
        }
        if (!same_name && m.named_by.empty()) return;  // a header's name is the program's: it stays JPEG anyway
        say(shown + ": " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + ", shown at " +
            std::to_string(m.want.width) + "x" + std::to_string(m.want.height) + ": " +
            (write_ ? "fitted" : "to be fitted") + (same_name ? "" : " as " + to.lexically_relative(root_).generic_string()) +
            ", the picture as it was kept as " + (same_name ? keep : m.file).lexically_relative(root_).generic_string());
        if (!write_) return;
        const Pixmap fitted = cover_and_crop(picture, m.want);
        const fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".fitting");
        if (ext == ".png") save_png(fitted, temporary.string());
        else save_jpeg(fitted, temporary.string());
        if (same_name) fs::rename(m.file, keep);
        fs::rename(temporary, to);
        if (!same_name) {
            for (const Misfit::Use& use : m.named_by) {
                const std::optional<std::string> bytes = use.file->encode(windows_name(root_, to));
                if (bytes) use.file->set_value(use.section, use.key, *bytes);
                changed_.insert(use.file);
            }
        }
    }

    fs::path root_;
    bool write_;
    int count_ = 0;
    std::set<CatalogueEdit*> changed_;
    std::unique_ptr<Media> media_;
};

}  // namespace

int fix(int argc, char** argv) {
    bool write = false;
    std::vector<std::string> names;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--write") write = true;
        else if (arg.size() > 1 && arg[0] == '-') return usage("unknown option " + arg);
        else names.push_back(arg);
    }
    if (names.size() != 1) return usage("give the collection's folder");
    if (const auto why = not_a_collection(names[0])) return usage(*why);
    try {
        return Fixer(fs::absolute(names[0]).lexically_normal(), write).run();
    } catch (const EditError& e) {
        std::fprintf(stderr, "skarvel-tool fix: %s\n", e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel-tool fix: %s\n", e.what());
    }
    return 1;
}

}  // namespace skarvel::tool
