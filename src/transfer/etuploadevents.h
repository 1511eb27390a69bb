#pragma once

#include "core/etevent.h"

#include <QString>

// The events of an order's transmission, posted across threads to the send screen.

// 1001: a status text of the upload thread.
class ETSetTextEvent : public ETEvent
{
public:
    static constexpr int Type = 1001;
    explicit ETSetTextEvent(const QString &text) : ETEvent(Type), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// 1003: bytes of the order the server has (64-bit: orders may be larger than 2 GiB).
class ETUploadProgressEvent : public ETEvent
{
public:
    static constexpr int Type = 1003;
    explicit ETUploadProgressEvent(qint64 bytes) : ETEvent(Type), m_bytes(bytes) {}
    qint64 bytes() const { return m_bytes; }

private:
    qint64 m_bytes;
};

// 1004: bytes of the whole order.
class ETUploadProgressTotalEvent : public ETEvent
{
public:
    static constexpr int Type = 1004;
    explicit ETUploadProgressTotalEvent(qint64 bytes) : ETEvent(Type), m_bytes(bytes) {}
    qint64 bytes() const { return m_bytes; }

private:
    qint64 m_bytes;
};

// 1005: the absolute path of the file being uploaded, and whether the file is a picture
// (a page or the project file of a photo book is none: it has nothing to show).
class ETUploadImageEvent : public ETEvent
{
public:
    static constexpr int Type = 1005;
    explicit ETUploadImageEvent(const QString &path, bool picture = true)
        : ETEvent(Type), m_path(path), m_picture(picture)
    {
    }
    QString path() const { return m_path; }
    bool isPicture() const { return m_picture; }

private:
    QString m_path;
    bool m_picture;
};

// 1006: the order declaration is being sent.
class ETUploadOrderDataEvent : public ETEvent
{
public:
    static constexpr int Type = 1006;
    ETUploadOrderDataEvent() : ETEvent(Type) {}
};
