// The profile reader on hostile bytes. Input: two bytes of capacity (little
// endian), the section name up to a zero byte, the key name up to a zero
// byte, then the file's bytes.
//
// Besides not crashing, the reader must give the same answer whether it
// scans the bytes once or keeps an index of a cached file, so each input is
// also written to a file old enough to be cached and looked up there twice.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalogue/profile.h"
#include "catalogue/text.h"

namespace {

std::string_view take_until_zero(std::string_view& rest) {
    const std::size_t zero = rest.find('\0');
    std::string_view part = rest.substr(0, zero);
    rest = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);
    return part;
}

const std::filesystem::path& scratch_file() {
    static const std::filesystem::path path = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "fuzz-profile-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        return std::filesystem::path(dir) / "catalogue.ini";
    }();
    return path;
}

// Writes the bytes and dates the file ten seconds back.
bool write_settled(std::string_view bytes) {
    const int fd = ::open(scratch_file().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec times[2] = {{now.tv_sec - 10, 0}, {now.tv_sec - 10, 0}};
    ok = ok && ::futimens(fd, times) == 0;
    ::close(fd);
    return ok;
}

void same_or_die(const skarvel::ProfileValue& a, const skarvel::ProfileValue& b, const char* what) {
    if (a.value == b.value && a.count == b.count) return;
    std::fprintf(stderr, "%s: %zu \"%s\" against %zu \"%s\"\n", what, a.count, a.value.c_str(), b.count,
                 b.value.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t capacity = data[0] | std::size_t(data[1]) << 8;
    std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string_view section = take_until_zero(rest);
    const std::string_view key = take_until_zero(rest);
    const std::string_view file = rest;

    const skarvel::ProfileValue scanned = skarvel::read_profile_string_from_bytes(file, section, key, capacity);
    if (scanned.count != scanned.value.size() || (capacity > 0 && scanned.count > capacity - 1) ||
        (capacity == 0 && scanned.count != 0))
        std::abort();
    // What the window would show of it.
    (void)skarvel::decode_for_display(scanned.value);

    // Kept at once, though written just now (the change time cannot be set back).
    skarvel::set_profile_settle_time(std::chrono::nanoseconds(0));
    skarvel::clear_profile_cache();
    if (!write_settled(file)) return 0;
    const skarvel::ProfileValue first = skarvel::read_profile_string(scratch_file(), section, key, capacity);
    const skarvel::ProfileValue cached = skarvel::read_profile_string(scratch_file(), section, key, capacity);
    same_or_die(scanned, first, "read from the file");
    same_or_die(scanned, cached, "read from the cache");
    return 0;
}
