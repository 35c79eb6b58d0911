#pragma once

#include <QString>
#include <string>

namespace engine {

// A file name is bytes, not always UTF-8. As text, each byte that is not part
// of a valid UTF-8 sequence becomes a lone surrogate, U+DC80 to U+DCFF (as
// Python's "surrogateescape"), so that the text gives back the very bytes;
// shown, such a byte reads as a replacement character. Any thread.
QString textOfPath(const char* bytes);
std::string bytesOfPath(const QString& path);

}  // namespace engine
