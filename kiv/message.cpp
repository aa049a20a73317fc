// The message handler and the default one, the only code of the library
// that writes to standard output and standard error.
#include "message.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kiv/kiv.h"

namespace {

// The handler and its user pointer change together, so a message must never
// see the handler of one call with the user of another. A flag held for two
// loads or stores guards them: cheap, since messages are rare, and unlike a
// mutex it cannot fail or throw. A thread that finds it taken lets the
// others run until it is free.
struct Handler {
    KivMessageHandler function;
    void* user;
};

Handler current = {nullptr, nullptr};
std::atomic_flag guard = ATOMIC_FLAG_INIT;

void lock() {
    while (guard.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

void unlock() { guard.clear(std::memory_order_release); }

Handler currentHandler() {
    lock();
    const Handler handler = current;
    unlock();
    return handler;
}

// Writes the text where it belongs; failures are flushed at once, the
// failure before an exit after what standard output still holds.
void writeByDefault(const KivMessage& message, bool flushoutputfirst) {
    if (flushoutputfirst) std::fflush(stdout);
    std::FILE* stream = message.stream == kiv::internal::STREAM_OUTPUT ? stdout : stderr;
    std::fputs(message.text, stream);
    if (message.kind == KIV_FAILURE) std::fflush(stream);
}

void deliver(int kind, int stream, const char* text, bool flushoutputfirst) {
    const KivMessage message = {kind, stream, text};
    const Handler handler = currentHandler();
    if (handler.function) {
        handler.function(&message, handler.user);
    } else {
        writeByDefault(message, flushoutputfirst);
    }
}

}  // namespace

void kivSetMessageHandler(KivMessageHandler handler, void* user) {
    lock();
    current.function = handler;
    current.user = handler ? user : nullptr;
    unlock();
}

namespace kiv::internal {

void sendMessage(int kind, int stream, const char* format, ...) {
    // Most messages fit the buffer on the stack; a longer one (a long path
    // in it) gets a heap block of its size, or is cut short when there is
    // no room for that.
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    char* longer = nullptr;
    if (length >= static_cast<int>(sizeof text)) {
        longer = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (longer) {
            std::vsnprintf(longer, static_cast<size_t>(length) + 1, format, again);
        } else {
            text[sizeof text - 2] = '\n';
        }
    }
    va_end(again);
    if (length < 0) text[0] = '\0';
    deliver(kind, stream, longer ? longer : text, false);
    std::free(longer);
}

void sendText(int kind, int stream, const char* text) { deliver(kind, stream, text, false); }

void sendExitingFailure(int stream, const char* text) { deliver(KIV_FAILURE, stream, text, true); }

}  // namespace kiv::internal
