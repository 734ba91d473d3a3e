/*
 * Turns each console call into terminal bytes on its own and writes them at once, without
 * comparing them with what the screen already shows. Apply builds one call's bytes in a buffer and
 * Send hands them to the descriptor, so Show has nothing left to do. The attribute last set is
 * kept between calls.
 */
#include "CFrameEncoder.h"

#include "console/emulated/CControlEncoder.h"

#include <cerrno>
#include <unistd.h>

namespace {

class CLiteralEncoder final : public CFrameEncoder {
public:
    explicit CLiteralEncoder(int terminal) : fd(terminal) {}

    void Apply(const CConsoleCall& call) override
    {
        bytes.clear();
        switch (call.kind) {
        case CConsoleCall::EKind::moveCursor:
            CControlEncoder::FullPosition(call.x, call.y, &bytes);
            break;
        case CConsoleCall::EKind::setAttribute:
            attribute = call.value;
            AppendColours(attribute);
            break;
        case CConsoleCall::EKind::write:
            // The cast keeps glyphs above 127 from turning negative where char is signed.
            for (char glyph : call.text)
                encoder.Glyph(static_cast<unsigned char>(glyph), &bytes);
            break;
        case CConsoleCall::EKind::fillGlyph:
            // The cells written again, in the attribute in force.
            CControlEncoder::FullPosition(call.x, call.y, &bytes);
            for (std::size_t i = 0; i < call.count; ++i)
                encoder.Glyph(static_cast<unsigned char>(call.value), &bytes);
            break;
        case CConsoleCall::EKind::fillAttribute:
            // A terminal recolours a cell only by writing it again; the game fills attributes
            // only over cells it has just filled with spaces.
            AppendColours(call.value);
            CControlEncoder::FullPosition(call.x, call.y, &bytes);
            for (std::size_t i = 0; i < call.count; ++i)
                encoder.Glyph(' ', &bytes);
            // Back to the attribute in force, or text written next would take the fill's colours.
            AppendColours(attribute);
            break;
        }
        Send();
    }
    void Show() override {}

private:
    void AppendColours(int value)
    {
        // The shift binds before the mask: 0x1E gives 14 from the low four bits and 1 from the
        // next four.
        CControlEncoder::Colours(false, CControlEncoder::AnsiColour(value & 0x0F), CControlEncoder::AnsiColour(value >> 4 & 0x0F),
                                 &bytes);
    }
    void Send()
    {
        const char* next = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            // A write may take only part of the bytes, so the loop resumes after them; an
            // interrupted one is retried, and any other failure drops the rest.
            const ssize_t written = write(fd, next, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            next += written;
            left -= static_cast<std::size_t>(written);
        }
    }

    int fd;
    const CControlEncoder encoder{true};
    int attribute = 0x07;
    std::string bytes;
};

}  // namespace

std::unique_ptr<CFrameEncoder> MakeLiteralEncoder(int fd)
{
    return std::make_unique<CLiteralEncoder>(fd);
}
