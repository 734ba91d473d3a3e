/*
 * Turns each console call into escape sequences and UTF-8 text as it comes and writes them to the
 * terminal at once, so Show has nothing left to send. Apply builds the bytes of one call in a
 * buffer it reuses, and Send writes that buffer out. The attribute set last is kept between calls,
 * because a fill in another attribute has to put it back. Screen contents are neither kept nor
 * compared, so drawing the same cell again costs its full bytes.
 */
#include "CFrameEncoder.h"

#include "CVtScreen.h"
#include "console/emulated/Cp437.h"

#include <cerrno>
#include <unistd.h>

namespace {

// The Windows attribute bits are blue 1, green 2, red 4; ANSI numbers red 1, green 2, blue 4.
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class CLiteralEncoder final : public CFrameEncoder {
public:
    // The descriptor is neither duplicated nor closed here, so the caller must keep it open while
    // the encoder is in use.
    explicit CLiteralEncoder(int terminal) : fd(terminal) {}

    void Apply(const CConsoleCall& call) override
    {
        bytes.clear();
        switch (call.kind) {
        case CConsoleCall::EKind::moveCursor:
            AppendPosition(call.x, call.y);
            break;
        case CConsoleCall::EKind::setAttribute:
            attribute = call.value;
            AppendColours(attribute);
            break;
        case CConsoleCall::EKind::write:
            for (char glyph : call.text)
                bytes += Utf8(Cp437ToUnicode(static_cast<unsigned char>(glyph)));
            break;
        case CConsoleCall::EKind::fillGlyph:
            // The cells written again, in the attribute in force.
            AppendPosition(call.x, call.y);
            for (std::size_t i = 0; i < call.count; ++i)
                bytes += Utf8(Cp437ToUnicode(static_cast<unsigned char>(call.value)));
            break;
        case CConsoleCall::EKind::fillAttribute:
            // A terminal recolours a cell only by writing it again; the game fills attributes
            // only over cells it has just filled with spaces.
            AppendColours(call.value);
            AppendPosition(call.x, call.y);
            bytes.append(call.count, ' ');
            AppendColours(attribute);
            break;
        }
        Send();
    }
    void Show() override {}

private:
    // The console counts from 0 and the terminal from 1: x 4, y 2 becomes ESC[3;5H.
    void AppendPosition(int x, int y) { bytes += "\x1b[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H'; }
    void AppendColours(int value)
    {
        const int foreground = value & 0x0F;
        const int background = value >> 4 & 0x0F;
        // Bit 8 of each half picks the bright range: 0x1E has foreground 14 and background 1,
        // which gives 90 + 3 and 40 + 4, so ESC[93;44m.
        bytes += "\x1b[" + std::to_string((foreground & 8 ? 90 : 30) + ansiColour[foreground & 7]) + ';' +
                 std::to_string((background & 8 ? 100 : 40) + ansiColour[background & 7]) + 'm';
    }
    void Send()
    {
        const char* next = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            // A write may take only part of the bytes, so the loop goes on from where it stopped;
            // on an error other than an interruption the rest is dropped.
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
    int attribute = 0x07;
    std::string bytes;
};

}  // namespace

std::unique_ptr<CFrameEncoder> MakeLiteralEncoder(int fd)
{
    return std::make_unique<CLiteralEncoder>(fd);
}
