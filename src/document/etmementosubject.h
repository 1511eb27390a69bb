#pragma once

#include <memory>
#include <utility>

// Base of the document elements that undo mementos describe (areas and pages). An element
// that leaves its document without being deleted lives on in the mementos of the undo
// history; the last memento that keeps it frees it. An element deleted by its document
// while mementos still refer to it is seen by them as gone.
class ETMementoSubject
{
public:
    ETMementoSubject() = default;
    ETMementoSubject(const ETMementoSubject &) = delete;
    ETMementoSubject &operator=(const ETMementoSubject &) = delete;
    virtual ~ETMementoSubject();

    // Whether a memento keeps the element alive.
    bool isKeptByMementos() const { return m_link && m_link->keepers > 0; }

protected:
    // True while the element is off its document and only mementos hold it.
    virtual bool isDetachedFromDocument() const = 0;

private:
    template<class T>
    friend class ETMementoRef;

    struct Link
    {
        ETMementoSubject *subject = nullptr;
        int keepers = 0;
    };

    std::shared_ptr<Link> link();

    std::shared_ptr<Link> m_link;
};

// A memento's reference to an element. A keeping reference holds a detached element alive;
// a plain one only watches it. get() is null once the element has been deleted.
template<class T>
class ETMementoRef
{
public:
    ETMementoRef() = default;
    ETMementoRef(T *element, bool keep)
        : m_keep(keep)
    {
        if (!element)
            return;
        m_link = static_cast<ETMementoSubject *>(element)->link();
        if (m_keep)
            ++m_link->keepers;
    }
    ETMementoRef(const ETMementoRef &other)
        : m_link(other.m_link)
        , m_keep(other.m_keep)
    {
        if (m_link && m_keep)
            ++m_link->keepers;
    }
    ETMementoRef &operator=(const ETMementoRef &other)
    {
        ETMementoRef copy(other);
        std::swap(m_link, copy.m_link);
        std::swap(m_keep, copy.m_keep);
        return *this;
    }
    ~ETMementoRef()
    {
        if (!m_link || !m_keep)
            return;
        --m_link->keepers;
        ETMementoSubject *subject = m_link->subject;
        if (m_link->keepers == 0 && subject && subject->isDetachedFromDocument())
            delete subject;
    }

    T *get() const { return m_link && m_link->subject ? static_cast<T *>(m_link->subject) : nullptr; }

private:
    std::shared_ptr<ETMementoSubject::Link> m_link;
    bool m_keep = false;
};
