#pragma once

#include <cstddef>
#include <cstdio>

// Routes the C runtime's standard output to a function of ours while it runs, so that what
// printf writes goes where the console's own writes go, in the order of the calls: the sink gets
// it when standard output is flushed, which the console does before it acts on its screen again.
class CStdoutCapture {
public:
    using CSink = void (*)(void* context, const char* bytes, std::size_t size);

    void Start(CSink sink, void* context);
    void Stop();

private:
    FILE* original = nullptr;
    FILE* stream = nullptr;
    CSink sink = nullptr;
    void* context = nullptr;
};
