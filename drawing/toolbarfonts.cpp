/*
 * Provides the toolbar's font face and size combo boxes, which preview each newly highlighted
 * entry through the FontHost's FONTSHOW while their list is open. showPopup and hidePopup maintain
 * m_listOpen, which gates both previews and the tracking of m_lastItem, and they emit dropDown and
 * closeUp. hidePopup also sets m_justClosed until the event loop next runs, so an activation that
 * arrives in that window counts as a choice from the list and emits chosen.
 */
#include "drawing/toolbarfonts.h"

#include <QAbstractItemView>
#include <QTimer>

#include <algorithm>

namespace pv::drawing {

CBSPECIAL::CBSPECIAL(FontHost *host, QWidget *parent, int id, int listHeight)
    : QComboBox(parent), m_host(host), m_id(id)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Roughly the list height the box was given, in entries.
    setMaxVisibleItems(std::max(4, listHeight / 16));
    connect(this, &QComboBox::highlighted, this, &CBSPECIAL::highlightedEntry);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_listOpen)
            m_lastItem = index;
    });
    connect(this, &QComboBox::activated, this, [this] {
        if (m_justClosed)
            emit chosen();
    });
}

void CBSPECIAL::showPopup()
{
    m_listOpen = true;
    m_lastItem = currentIndex();
    emit dropDown();
    QComboBox::showPopup();
}

void CBSPECIAL::hidePopup()
{
    const bool wasOpen = m_listOpen;
    m_listOpen = false;
    QComboBox::hidePopup();
    if (!wasOpen)
        return;
    // A choice from the list is reported right after the list closes.
    m_justClosed = true;
    QTimer::singleShot(0, this, [this] { m_justClosed = false; });
    m_lastItem = currentIndex();
    emit closeUp();
}

void CBSPECIAL::highlightedEntry(int index)
{
    // Highlighting the same entry again, or any highlight while the list is closed, does not
    // repeat the preview.
    if (m_listOpen && index != m_lastItem)
        preview(index);
    m_lastItem = index;
}

void CBSPECIAL::preview(int index)
{
    if (m_host)
        m_host->FONTSHOW(m_host->fontSamplePoint(this), itemText(index), m_host->fontPoints());
}

void CBSPECIALSIZE::preview(int index)
{
    if (host())
        host()->FONTSHOW(host()->fontSamplePoint(this), host()->fontFace(), itemText(index).trimmed().toInt());
}

} // namespace pv::drawing
