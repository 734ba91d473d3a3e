#include "console/emulated/CStdoutCapture.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <unistd.h>

namespace {

constexpr char devicePath[] = "/dev/stdout-capture";

// A character device in Emscripten's file system whose writes hand the bytes, in place in the
// module's memory, to the sink. Its major number is one for local use, clear of those of
// Emscripten's own devices.
EM_JS(void, MakeCaptureDevice, (const char* path, CStdoutCapture::CSink sink, void* context), {
    const device = FS.makedev(240, 0);
    FS.registerDevice(device, {
        write: (stream, buffer, offset, length) => {
            wasmTable.get(sink)(context, offset, length);
            return length;
        }
});
FS.mkdev(UTF8ToString(path), device);
});

}  // namespace

// A stdout that cannot be set stays the stream it is, made unbuffered; while the game runs its
// file descriptor is the device's, and `original` keeps the one it had. Where the device cannot
// be opened or standard output's descriptor cannot be kept and replaced (descriptors run out, or
// there is none), standard output stays as it was, nothing opened stays open, and what the game
// prints goes where the module's standard output goes (the browser's console), not to the screen.
void CStdoutCapture::Start(CSink newSink, void* newContext)
{
    sink = newSink;
    context = newContext;
    MakeCaptureDevice(devicePath, sink, context);
    stream = std::fopen(devicePath, "w");
    if (stream == nullptr)
        return;
    std::fflush(stdout);
    const int kept = dup(STDOUT_FILENO);
    original = kept >= 0 ? fdopen(kept, "w") : nullptr;
    if (original == nullptr || dup2(fileno(stream), STDOUT_FILENO) < 0) {
        if (original != nullptr)
            std::fclose(original);
        else if (kept >= 0)
            close(kept);
        std::fclose(stream);
        stream = nullptr;
        return;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);  // every printf reaches the screen before it returns
}

// Where the descriptor it had cannot be given back, standard output is closed rather than left on
// the device, whose writes would reach a console that has gone.
void CStdoutCapture::Stop()
{
    if (stream == nullptr)
        return;
    std::fflush(stdout);
    if (dup2(fileno(original), STDOUT_FILENO) < 0)
        close(STDOUT_FILENO);
    std::fclose(original);
    std::fclose(stream);
    stream = nullptr;
}
