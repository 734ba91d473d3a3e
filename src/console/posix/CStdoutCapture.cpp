#include "CStdoutCapture.h"

#if defined(PADDLE_CAPTURE_DEVICE)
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
// file descriptor is the device's, and `original` keeps the one it had.
void CStdoutCapture::Start(CSink newSink, void* newContext)
{
    sink = newSink;
    context = newContext;
    MakeCaptureDevice(devicePath, sink, context);
    stream = std::fopen(devicePath, "w");
    if (stream == nullptr)
        return;
    std::fflush(stdout);
    setvbuf(stdout, nullptr, _IONBF, 0);  // every printf reaches the screen before it returns
    original = fdopen(dup(STDOUT_FILENO), "w");
    dup2(fileno(stream), STDOUT_FILENO);
}

void CStdoutCapture::Stop()
{
    if (stream == nullptr)
        return;
    std::fflush(stdout);
    dup2(fileno(original), STDOUT_FILENO);
    std::fclose(original);
    std::fclose(stream);
    stream = nullptr;
}

#else
void CStdoutCapture::Start(CSink newSink, void* newContext)
{
    sink = newSink;
    context = newContext;
    // The build checks which of the two streams the C library makes, and that stdout can be set.
#if defined(PADDLE_CAPTURE_FOPENCOOKIE)
    cookie_io_functions_t functions{};
    functions.write = [](void* self, const char* bytes, std::size_t size) -> ssize_t {
        auto* capture = static_cast<CStdoutCapture*>(self);
        capture->sink(capture->context, bytes, size);
        return static_cast<ssize_t>(size);
    };
    stream = fopencookie(this, "w", functions);
#elif defined(PADDLE_CAPTURE_FUNOPEN)
    stream = funopen(this, nullptr, [](void* self, const char* bytes, int size) -> int {
        auto* capture = static_cast<CStdoutCapture*>(self);
        capture->sink(capture->context, bytes, static_cast<std::size_t>(size));
        return size;
    }, nullptr, nullptr);
#else
#error "standard output is routed through a stdio stream of our own: this needs fopencookie or funopen, and a stdout that can be set"
#endif
    if (stream == nullptr)
        return;
    setvbuf(stream, nullptr, _IONBF, 0);  // every printf reaches the screen before it returns
    std::fflush(stdout);
    original = stdout;
    stdout = stream;
}

void CStdoutCapture::Stop()
{
    if (stream == nullptr)
        return;
    stdout = original;
    std::fclose(stream);
    stream = nullptr;
}

#endif
