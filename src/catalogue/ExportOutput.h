#pragma once

#include <QByteArray>
#include <QIODevice>

#include "platform/db/DBTypes.h"
#include "text/UserText.h"

// An export's output gathered in large pieces: one write call per megabyte, not per item. Throws
// EDatabaseError when the device refuses a write.
class TOutput {
public:
    explicit TOutput(QIODevice& device) : FDevice(device) { FBuffer.reserve(Chunk + 4096); }
    void Add(const QByteArray& bytes) {
        FBuffer += bytes;
        if (FBuffer.size() >= Chunk) Flush();
    }
    void Add(const char* text) { Add(QByteArray(text)); }
    void Flush() {
        if (!FBuffer.isEmpty() && FDevice.write(FBuffer) != FBuffer.size())
            throw EDatabaseError(
                UserText("The export could not be written: %1").arg(FDevice.errorString()));
        FBuffer.clear();
    }

private:
    static constexpr qsizetype Chunk = 1 << 20;
    QIODevice& FDevice;
    QByteArray FBuffer;
};
