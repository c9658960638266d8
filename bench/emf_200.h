// The 200-polygon metafile of bench/picture-bombs.sh and the decode
// benchmark: an EMF of 200 large five-point polygons in two colours on a
// 16384 x 6103 frame, about 14 KB.
#pragma once

#include <string>

namespace skarvel_bench {

inline void put_le32(std::string& b, unsigned v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xff));
}

// An enhanced metafile: its header (on a reference device of 1024 x 768
// pixels, 271 x 203 mm, about 96 dpi), two brushes, then the polygons, each
// across most of the frame, and the end record.
inline std::string emf_200() {
    std::string records;
    const auto record = [&](unsigned type, const std::string& body) {
        put_le32(records, type);
        put_le32(records, unsigned(8 + body.size()));
        records += body;
    };
    const int width = 16380, height = 6100;  // the frame in the device's units
    for (unsigned i = 1; i <= 2; ++i) {  // EMR_CREATEBRUSHINDIRECT: solid, a colour each
        std::string b;
        put_le32(b, i);
        put_le32(b, 0);
        put_le32(b, i == 1 ? 0x00c08040u : 0x004080c0u);
        put_le32(b, 0);
        record(39, b);
    }
    unsigned seed = 2024;
    const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(range));
    };
    for (int p = 0; p < 200; ++p) {
        std::string select;  // EMR_SELECTOBJECT
        put_le32(select, unsigned(1 + (p / 20) % 2));
        if (p % 20 == 0) record(37, select);
        std::string b;  // EMR_POLYGON: bounds, count, points
        put_le32(b, 0);
        put_le32(b, 0);
        put_le32(b, unsigned(width));
        put_le32(b, unsigned(height));
        put_le32(b, 5);
        const int xs[5] = {next(width / 4), width / 2 + next(width / 2), width - 1 - next(width / 8),
                           width / 3 + next(width / 3), next(width / 8)};
        const int ys[5] = {next(height / 4), next(height / 4), height / 2 + next(height / 2),
                           height - 1 - next(height / 8), height / 2 + next(height / 2)};
        for (int k = 0; k < 5; ++k) {
            put_le32(b, unsigned(xs[k]));
            put_le32(b, unsigned(ys[k]));
        }
        record(3, b);
    }
    std::string eof;  // EMR_EOF: no palette
    put_le32(eof, 0);
    put_le32(eof, 16);
    put_le32(eof, 20);
    record(14, eof);

    std::string h;
    put_le32(h, 1);
    put_le32(h, 88);
    for (int v : {0, 0, width - 1, height - 1}) put_le32(h, unsigned(v));  // bounds, device units
    // The frame in hundredths of a millimetre: 16384 x 6103 pixels at 96 dpi.
    for (int v : {0, 0, 433494, 161475}) put_le32(h, unsigned(v));
    put_le32(h, 0x464D4520u);  // " EMF"
    put_le32(h, 0x10000u);
    put_le32(h, unsigned(88 + records.size()));
    put_le32(h, 1 + 2 + 10 + 200 + 1);  // records
    put_le32(h, 3);  // handles, the first reserved; a reserved word
    put_le32(h, 0);  // no description
    put_le32(h, 0);
    put_le32(h, 0);  // no palette
    put_le32(h, 1024);
    put_le32(h, 768);
    put_le32(h, 271);
    put_le32(h, 203);
    return h + records;
}

}  // namespace skarvel_bench
