/*
 * Gives an element one link block, created on first use and shared by its memento references, and
 * clears the block's pointer when the element is destroyed.
 */
#include "document/etmementosubject.h"

ETMementoSubject::~ETMementoSubject()
{
    if (m_link)
        m_link->subject = nullptr;
}

std::shared_ptr<ETMementoSubject::Link> ETMementoSubject::link()
{
    if (!m_link) {
        m_link = std::make_shared<Link>();
        m_link->subject = this;
    }
    return m_link;
}
