#include "CStdoutCapture.h"

#if !defined(__GLIBC__) && !defined(__APPLE__) && !defined(__FreeBSD__) && !defined(__NetBSD__) && \
    !defined(__OpenBSD__) && !defined(__DragonFly__)
#error "standard output is routed through a stdio stream of our own: this needs fopencookie or funopen"
#endif

void CStdoutCapture::Start(CSink newSink, void* newContext)
{
    sink = newSink;
    context = newContext;
#if defined(__GLIBC__)
    cookie_io_functions_t functions{};
    functions.write = [](void* self, const char* bytes, std::size_t size) -> ssize_t {
        auto* capture = static_cast<CStdoutCapture*>(self);
        capture->sink(capture->context, bytes, size);
        return static_cast<ssize_t>(size);
    };
    stream = fopencookie(this, "w", functions);
#else
    stream = funopen(this, nullptr, [](void* self, const char* bytes, int size) -> int {
        auto* capture = static_cast<CStdoutCapture*>(self);
        capture->sink(capture->context, bytes, static_cast<std::size_t>(size));
        return size;
    }, nullptr, nullptr);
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
