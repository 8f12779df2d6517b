// Loaded into a program with LD_PRELOAD by the window benchmark: notes the moment of every call of
// webkit_web_view_evaluate_javascript whose script starts with $PRAVIX_BENCH_MARK, then passes the
// call on. Once $PRAVIX_BENCH_MARKS moments are noted, it writes them (nanoseconds of the monotonic
// clock, one a line) to $PRAVIX_BENCH_TIMES. The same shim times the app and the bare program, so
// both are timed natively and alike.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

struct Recorder {
    std::string mark;
    std::size_t wanted = 0;
    std::string file;
    std::vector<long long> moments;
    bool written = false;

    Recorder() {
        const char* markText = getenv("PRAVIX_BENCH_MARK");
        const char* count = getenv("PRAVIX_BENCH_MARKS");
        const char* times = getenv("PRAVIX_BENCH_TIMES");
        if (markText != nullptr && count != nullptr && times != nullptr) {
            mark = markText;
            wanted = strtoull(count, nullptr, 10);
            file = times;
            moments.reserve(wanted);
        }
        // The engine's own processes need none of this.
        unsetenv("LD_PRELOAD");
    }

    void note(const char* script) {
        if (written || wanted == 0 || script == nullptr || strncmp(script, mark.c_str(), mark.size()) != 0) {
            return;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        moments.push_back(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        if (moments.size() == wanted) {
            write();
        }
    }

    void write() {
        written = true;
        const std::string partial = file + ".part";
        FILE* out = fopen(partial.c_str(), "w");
        if (out == nullptr) {
            return;
        }
        for (long long moment : moments) {
            fprintf(out, "%lld\n", moment);
        }
        fclose(out);
        rename(partial.c_str(), file.c_str());
    }
};

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

__attribute__((constructor)) void start() { recorder(); }

using Evaluate = void (*)(void*, const char*, long, const char*, const char*, void*, void*, void*);

}  // namespace

extern "C" __attribute__((visibility("default"))) void webkit_web_view_evaluate_javascript(
    void* webView, const char* script, long length, const char* worldName, const char* sourceURI, void* cancellable,
    void* callback, void* userData) {
    static const auto next = reinterpret_cast<Evaluate>(dlsym(RTLD_NEXT, "webkit_web_view_evaluate_javascript"));
    recorder().note(script);
    next(webView, script, length, worldName, sourceURI, cancellable, callback, userData);
}
