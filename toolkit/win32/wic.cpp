// JPEG and PNG pixels through Windows Imaging (WIC), once the header
// checks of toolkit/media/picture.cpp have passed; the plainest JPEGs
// through our own decoder (toolkit/media/jpeg_plain.cpp). The decoder is the one
// the extension names, never the one WIC would pick from the content: a
// picture of another format than its name says is refused, as on Linux.
//
// Where WIC is more lenient than the Linux decoders, the same rule is kept
// here: a JPEG that ends before its end marker is refused with libjpeg's
// words for it (WIC shows the missing part grey). Bitmaps are read by our
// own decoder on every platform (toolkit/media/bmp.cpp).
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/media/budget.h"
#include "toolkit/media/internal.h"
#include "toolkit/media/jpeg_plain.h"
#include "toolkit/media/shown_rows.h"
#include "toolkit/win32/com.h"

namespace skarvel::media_detail {
namespace {

using win32::ComPtr;
using win32::ComThread;

std::uint32_t byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
std::uint32_t be16(std::string_view b, std::size_t at) { return byte_at(b, at) << 8 | byte_at(b, at + 1); }

std::string hresult_text(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

void make_factory(const std::string& name, ComPtr<IWICImagingFactory>& f) {
    const HRESULT hr = win32::co_create_instance(CLSID_WICImagingFactory, IID_IWICImagingFactory,
                                                 reinterpret_cast<void**>(f.put()));
    if (FAILED(hr))
        throw PictureError("Cannot decode the picture in file " + name + " (Windows Imaging is missing: " +
                           hresult_text(hr) + ")");
}

// The first frame of `bytes` through the decoder `decoder_class`, turned to
// 0xAARRGGBB words (straight alpha, opaque where the format has none).
// COM is started first and the interfaces are let go before it ends.
class WicFrame {
public:
    WicFrame(const CLSID& decoder_class, std::string_view bytes, const std::string& name) : name_(name) {
        if (bytes.size() > UINT_MAX) throw PictureError("File " + name + " is too large to be a picture");
        make_factory(name, wic_);
        HRESULT hr = wic_->CreateStream(stream_.put());
        if (SUCCEEDED(hr))
            hr = stream_->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                               DWORD(bytes.size()));
        // The system's decoder for the format, made directly: asking the
        // factory for one by container walks every registered decoder first,
        // which took longer than decoding a button.
        if (SUCCEEDED(hr))
            hr = win32::co_create_instance(decoder_class, IID_IWICBitmapDecoder,
                                           reinterpret_cast<void**>(decoder_.put()));
        if (SUCCEEDED(hr)) hr = decoder_->Initialize(stream_.get(), WICDecodeMetadataCacheOnDemand);
        if (SUCCEEDED(hr)) hr = decoder_->GetFrame(0, frame_.put());
        UINT width = 0, height = 0;
        if (SUCCEEDED(hr)) hr = frame_->GetSize(&width, &height);
        if (FAILED(hr)) damaged(name, "cannot be decoded: " + hresult_text(hr));
        check_size(name, width, height);
        size_ = {int(width), int(height)};
        hr = wic_->CreateFormatConverter(converter_.put());
        if (SUCCEEDED(hr))
            hr = converter_->Initialize(frame_.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                        0.0, WICBitmapPaletteTypeCustom);
        if (FAILED(hr)) damaged(name, "cannot be decoded: " + hresult_text(hr));
    }

    Size size() const { return size_; }

    // The rows from the top that `rows` needs, a strip at a time: what is
    // held is a strip, and WIC is asked for no row below the last needed.
    void copy_rows(ShownRows& rows) {
        const int width = size_.width;
        const int needed = rows.rows_needed();
        const int strip = std::max(1, std::min(needed, strip_pixels / width));
        std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(strip));
        for (int y = 0; y < needed; y += strip) {
            const int count = std::min(strip, needed - y);
            const WICRect rect{0, y, width, count};
            const HRESULT hr = converter_->CopyPixels(&rect, UINT(width) * 4, UINT(width) * 4 * UINT(count),
                                                      reinterpret_cast<BYTE*>(pixels.data()));
            if (FAILED(hr)) damaged(name_, "cannot be decoded: " + hresult_text(hr));
            for (int r = 0; r < count; ++r) {
                std::memcpy(rows.row(), &pixels[std::size_t(r) * std::size_t(width)], std::size_t(width) * 4);
                rows.put(y + r);
            }
        }
    }

private:
    // A strip of about a megabyte.
    static constexpr int strip_pixels = 256 * 1024;

    const std::string& name_;
    ComThread com_;
    ComPtr<IWICImagingFactory> wic_;
    ComPtr<IWICStream> stream_;
    ComPtr<IWICBitmapDecoder> decoder_;
    ComPtr<IWICBitmapFrameDecode> frame_;
    ComPtr<IWICFormatConverter> converter_;
    Size size_;
};

// Whether the JPEG's entropy-coded data reaches the end-of-image marker.
// Markers are walked by their lengths up to the first scan; inside a scan
// only 0xFF followed by 0 or a restart marker is data.
bool jpeg_reaches_end(std::string_view b) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (byte_at(b, at) != 0xFF) return false;
        const std::uint32_t marker = byte_at(b, at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = be16(b, at + 2);
        at += 2 + length;
        if (marker != 0xDA) continue;
        // A scan: its data runs to the next marker that is not a stuffed
        // byte or a restart; a progressive file has more scans after it.
        while (at + 1 < b.size()) {
            if (byte_at(b, at) == 0xFF) {
                const std::uint32_t next = byte_at(b, at + 1);
                if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
            }
            ++at;
        }
    }
    return at + 2 <= b.size() && byte_at(b, at) == 0xFF && byte_at(b, at + 1) == 0xD9;
}

}  // namespace

// Rows are handed on a strip at a time, so no more than a strip and what is
// shown is held: the top rows of a part, or the picture area-averaged as
// its rows arrive, within the same work budget as on Linux.
Pixmap decode_jpeg(std::string_view bytes, const std::string& name, const PictureShown& shown) {
    check_magic(bytes, "\xff\xd8\xff", "JPEG", name);
    if (!jpeg_reaches_end(bytes)) damaged(name, "Premature end of JPEG file");
    // The plainest JPEGs, the browser's own pictures among them, by our own
    // decoder: the first frame then needs neither COM nor Windows Imaging.
    // A scan found damaged part-way is given to the system's decoder whole.
    if (const std::optional<PlainJpeg> plain = PlainJpeg::open(bytes)) {
        const Size size = plain->size();
        check_size(name, size.width, size.height);
        WorkBudget budget = WorkBudget::for_picture(name, size, shown);
        ShownRows rows(size, shown, budget);
        const bool sound = plain->decode(rows.rows_needed(), [&](int y, const std::uint32_t* pixels) {
            std::memcpy(rows.row(), pixels, std::size_t(size.width) * 4);
            rows.put(y);
        });
        if (sound) return rows.finish(0);
    }
    WicFrame frame(CLSID_WICJpegDecoder, bytes, name);
    WorkBudget budget = WorkBudget::for_picture(name, frame.size(), shown);
    ShownRows rows(frame.size(), shown, budget);
    frame.copy_rows(rows);
    return rows.finish(0);
}

Pixmap decode_jpeg(PictureStream& file, const std::string& name, const PictureShown& shown) {
    return decode_jpeg(file.read_rest(), name, shown);
}

// WIC reads from memory: the whole file is read, and its rows decoded no
// further than shown.
void read_png(PictureStream& file, const std::string& name, ShownRows& rows) {
    const std::string bytes = file.read_rest();
    WicFrame frame(CLSID_WICPngDecoder, bytes, name);
    if (frame.size() != rows.whole()) damaged(name, "its header is not valid");
    frame.copy_rows(rows);
}

}  // namespace skarvel::media_detail

namespace skarvel {

// PNG through WIC's encoder, under a wide name made from the UTF-8 one.
void save_png(const Pixmap& picture, const std::string& path) {
    using win32::ComPtr;
    win32::ComThread com;
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
    std::wstring wide(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), wide.data(), length);
    ComPtr<IWICImagingFactory> wic;
    HRESULT hr = win32::co_create_instance(CLSID_WICImagingFactory, IID_IWICImagingFactory,
                                           reinterpret_cast<void**>(wic.put()));
    ComPtr<IWICStream> stream;
    if (SUCCEEDED(hr)) hr = wic->CreateStream(stream.put());
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE);
    ComPtr<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(hr)) hr = wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.put(), nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize(UINT(picture.width), UINT(picture.height));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr) && format != GUID_WICPixelFormat32bppBGRA) hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(UINT(picture.height), UINT(picture.width) * 4, UINT(picture.pixels.size() * 4),
                                reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(picture.pixels.data())));
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) throw ToolkitError("Cannot write file " + path);
}

}  // namespace skarvel
