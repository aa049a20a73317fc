// The library's one way to the process's streams: every notice, warning and
// failure text is sent here and handed to the message handler the caller
// set (kivSetMessageHandler), or written by the default one.
#ifndef KIV_MESSAGE_H
#define KIV_MESSAGE_H

#include "compiler.h"

namespace kiv::internal {

// Streams a message belongs on: where the default handler writes it.
constexpr int STREAM_OUTPUT = 1;
constexpr int STREAM_ERROR = 2;

// Formats a message like printf and hands it to the handler. `kind` is
// KIV_NOTICE, KIV_WARNING or KIV_FAILURE; the text should end in its line
// end. A text longer than the room for it is cut short, keeping its line end.
void sendMessage(int kind, int stream, KIV_FORMAT_STRING const char* format, ...) KIV_PRINTF(3, 4);

// Hands a finished text to the handler as it is.
void sendText(int kind, int stream, const char* text);

// The failure of an entry point that is about to end the process: as
// sendText(KIV_FAILURE, ...), but the default handler flushes standard
// output first.
void sendExitingFailure(int stream, const char* text);

}  // namespace kiv::internal

#endif
