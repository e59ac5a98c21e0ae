#pragma once
// The toolbar's font boxes: editable drop-down boxes that preview the
// highlighted entry in the font sample while their list is open.
#include "drawing/fontdialog.h"

#include <QComboBox>

namespace pv::drawing {

// The face box (CBSPECIAL) previews the highlighted face at the host's size.
class CBSPECIAL : public QComboBox
{
    Q_OBJECT
public:
    CBSPECIAL(FontHost *host, QWidget *parent, int id, int listHeight);

    int controlId() const { return m_id; }
    bool isListOpen() const { return m_listOpen; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void dropDown();  // the list opened
    void closeUp();   // the list closed
    // An entry was chosen from the open list (typing into the edit field and
    // pressing Enter does not count).
    void chosen();

protected:
    virtual void preview(int index);
    FontHost *host() const { return m_host; }

private:
    void highlightedEntry(int index);

    FontHost *m_host;
    int m_id;
    int m_lastItem = 0;
    bool m_listOpen = false;
    bool m_justClosed = false;
};

// The size box (CBSPECIALSIZE) previews the host's face at the highlighted size.
class CBSPECIALSIZE : public CBSPECIAL
{
    Q_OBJECT
public:
    using CBSPECIAL::CBSPECIAL;

protected:
    void preview(int index) override;
};

} // namespace pv::drawing
