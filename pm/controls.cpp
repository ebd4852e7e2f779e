// STUB: replaced by the controls implementation.
#include "core.h"
namespace pm {
void registerControlClasses() {}
QString textFromBytes(const char* bytes, size_t len) { return QString::fromUtf8(bytes, static_cast<qsizetype>(len)); }
QString textFromBytes(const std::string& bytes) { return textFromBytes(bytes.data(), bytes.size()); }
std::string bytesFromText(const QString& text) { return text.toStdString(); }
}
