#pragma once

#include <QByteArray>

#include <cstdint>

// The payload of one reply from the sign. Handlers read fields at fixed
// offsets; bytes beyond what the sign sent read as 0.
class ReplyPayload
{
public:
    ReplyPayload() = default;
    explicit ReplyPayload(QByteArray bytes)
        : bytes_(std::move(bytes))
    {
    }

    uint8_t operator[](int index) const
    {
        return index >= 0 && index < bytes_.size() ? static_cast<uint8_t>(bytes_[index]) : 0;
    }
    uint8_t code() const { return (*this)[0]; }
    int size() const { return static_cast<int>(bytes_.size()); }
    const QByteArray& bytes() const { return bytes_; }

    // count bytes from index on, zero beyond the payload.
    QByteArray mid(int index, int count) const
    {
        QByteArray out(count, '\0');
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<char>((*this)[index + i]);
        return out;
    }

private:
    QByteArray bytes_;
};
