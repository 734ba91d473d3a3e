#include "console/emulated/CStdoutCapture.h"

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
    stream = funopen(
        this, nullptr,
        [](void* self, const char* bytes, int size) -> int {
            auto* capture = static_cast<CStdoutCapture*>(self);
            capture->sink(capture->context, bytes, static_cast<std::size_t>(size));
            return size;
        },
        nullptr, nullptr);
#else
#error                                                                                                                           \
    "standard output is routed through a stdio stream of our own: this needs fopencookie or funopen, and a stdout that can be set"
#endif
    if (stream == nullptr)
        return;
    // Buffered: printf formats straight into the stream's buffer, which the console takes before it
    // next acts on the screen (CConsoleHost::TakePrinted).
    setvbuf(stream, nullptr, _IOFBF, BUFSIZ);
    std::fflush(stdout);
    original = stdout;
    stdout = stream;
}

void CStdoutCapture::Stop()
{
    if (stream == nullptr)
        return;
    // Put back before the close, so that stdout never points to a closed stream.
    stdout = original;
    std::fclose(stream);
    stream = nullptr;
}
