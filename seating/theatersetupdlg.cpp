/*
 * Runs the theater setup dialog and a short saving note. DLGTHEATER owns SeatingSetupFiles and
 * shows its table in a QBROWSER through SeatingGridModel. POSTINIT writes both copies: the opening
 * copy, which Cancel rolls back to, and the saved copy, which Save rewrites and which Return or
 * closing rolls back to. LCHANGE marks changes since the last save, and m_saved marks a save in
 * this session. Every button first ends the grid's pending edit. When a failed write may still
 * show in the table, toldItMayShow warns and queues settle, which reopens the table and reloads
 * the grid.
 */
#include "seating/theatersetupdlg.h"

#include "platform/gui/msgbox.h"

#include <QFont>
#include <QTimer>

namespace pv::seating {

namespace {

const QString kNavigate = QStringLiteral("Use arrows, Tab, PgDn, and PgUp to navigate this screen");
// Said of a change that failed and could not be taken back.
const QString kMayShow = QStringLiteral("The disk failed while it was written, and what it had begun could not be "
                                        "taken back: the change may still show in the seating table.");

} // namespace

// A modal note that stays on top and closes itself once POSTINIT's timer runs out.
SAVEMSG::SAVEMSG(QWidget *owner) : gui::Dialog(owner, /*modal=*/true)
{
    setObjectName(QStringLiteral("SaveMsg"));
    setWindowTitle(QStringLiteral("Saving"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setFixedSize(gui::dialogUnits(0, 0, 98, 32).size());
    FIXEDTEXT1 = gui::makeControl<QLabel>(this, "FIXEDTEXT1", QStringLiteral("Saving all changes."),
                                          gui::dialogUnits(10, 11, 80, 12));
}

void SAVEMSG::POSTINIT()
{
    // 2000 ms after POSTINIT the note ends with result 0.
    QTimer::singleShot(2000, this, [this] { ENDDIALOG(0); });
}

DLGTHEATER::DLGTHEATER(QWidget *owner, const QString &folder, SetupStepHook hook)
    : gui::Dialog(owner, /*modal=*/true), m_files(std::make_unique<SeatingSetupFiles>(folder, std::move(hook)))
{
    setObjectName(QStringLiteral("DlgTheater"));
    setWindowTitle(QStringLiteral("Theater Setup"));
    setFixedSize(gui::dialogUnits(0, 0, 522, 254).size());

    PUSHBUTTON1 = gui::makeControl<QPushButton>(this, "PUSHBUTTON1", QStringLiteral("&Add Block"), gui::dialogUnits(34, 219, 54, 13));
    PUSHBUTTON2 = gui::makeControl<QPushButton>(this, "PUSHBUTTON2", QStringLiteral("&Delete Block"), gui::dialogUnits(110, 219, 60, 13));
    PUSHBUTTON3 = gui::makeControl<QPushButton>(this, "PUSHBUTTON3", QStringLiteral("&Edit Block"), gui::dialogUnits(190, 219, 54, 13));
    PUSHBUTTON4 = gui::makeControl<QPushButton>(this, "PUSHBUTTON4", QStringLiteral("&Save changes"), gui::dialogUnits(266, 219, 62, 13));
    PUSHBUTTON5 = gui::makeControl<QPushButton>(this, "PUSHBUTTON5", QStringLiteral("&Cancel"), gui::dialogUnits(352, 219, 54, 13));
    PUSHBUTTON6 = gui::makeControl<QPushButton>(this, "PUSHBUTTON6", QStringLiteral("&Return"), gui::dialogUnits(433, 219, 54, 13));
    // With auto-default off, no button becomes the dialog's default when it gets focus, so Enter
    // is left to the grid.
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3, PUSHBUTTON4, PUSHBUTTON5, PUSHBUTTON6})
        b->setAutoDefault(false);
    FIXEDTEXT1 = gui::makeControl<QLabel>(
        this, "FIXEDTEXT1",
        QStringLiteral("Note: The letter ''i'' will be omitted from any row designation unless the Use Row ''i'' field is set to True."),
        gui::dialogUnits(7, 18, 500, 16));
    QFont note(QStringLiteral("Times New Roman"));
    note.setPointSize(10);
    FIXEDTEXT1->setFont(note);

    m_model = new SeatingGridModel(*m_files, this);
    m_grid = new QBROWSER(m_model, this);
    m_grid->setGeometry(gui::dialogUnits(4, 42, 514, 170));
    // Any cell change made through the model counts as unsaved.
    connect(m_model, &SeatingGridModel::fieldChanged, this, [this] { LCHANGE = true; });
    connect(m_model, &SeatingGridModel::writeFailed, this, [this](const QString &why) {
        // When the failed write may still show, the may-show warning is given instead of the
        // ordinary one.
        if (toldItMayShow(QStringLiteral("Warning"),
                          QStringLiteral("The value could not be written to the seating table for certain: %1").arg(why)))
            return;
        gui::WARNINGBOX(this, QStringLiteral("Warning"),
                        QStringLiteral("The value could not be written to the seating table, so the cell shows the "
                                       "stored value again: %1")
                            .arg(why));
    });
    wireControls();
    // Cancel and Return stay enabled, so the dialog can still be left.
    if (!m_files->isOpen())
        disableEditing();
}

void DLGTHEATER::disableEditing()
{
    for (QPushButton *b : {PUSHBUTTON1, PUSHBUTTON2, PUSHBUTTON3, PUSHBUTTON4})
        b->setEnabled(false);
}

bool DLGTHEATER::toldItMayShow(const QString &caption, const QString &failure)
{
    // This returns false, and the caller gives its own message, unless the table is open and
    // reports that a failed write may still show.
    if (!m_files->isOpen() || !m_files->table().failedWriteMayShow())
        return false;
    LCHANGE = true; // it may be there
    gui::WARNINGBOX(this, caption, failure + QStringLiteral("\n\n") + kMayShow);
    // Not in the middle of the grid's own edit.
    QMetaObject::invokeMethod(this, &DLGTHEATER::settle, Qt::QueuedConnection);
    return true;
}

void DLGTHEATER::settle()
{
    // The grid is reloaded even when the reopen fails, so it shows what can be read, and the first
    // row is selected.
    const bool open = m_files->reopen();
    m_model->reload();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, ColTheater));
    if (!open) {
        disableEditing();
        gui::WARNINGBOX(this, QStringLiteral("Theater Setup"),
                        QStringLiteral("The seating table could not be opened again: %1").arg(m_files->status()));
    }
}

DLGTHEATER::~DLGTHEATER() = default;

void DLGTHEATER::setStatusBar(std::function<void(const QString &)> show, std::function<QString()> ownerText)
{
    // The status bar hooks are optional; neither is called unless it has been set, and finish
    // needs both.
    m_status = std::move(show);
    m_ownerText = std::move(ownerText);
}

void DLGTHEATER::writeCopy(const QString &copy, const QString &failureText)
{
    // A copy that cannot be written only brings a warning; the dialog carries on.
    if (!m_files->writeCopy(copy))
        gui::WARNINGBOX(this, QStringLiteral("Warning"), failureText + QStringLiteral("\n") + m_files->failure());
}

void DLGTHEATER::POSTINIT()
{
    if (m_status)
        m_status(kNavigate);
    if (!m_files->isOpen()) {
        gui::WARNINGBOX(this, QStringLiteral("Theater Setup"),
                        QStringLiteral("The seating table could not be opened: %1").arg(m_files->status()));
        return;
    }
    // The opening copy is written first, then the saved copy, so both start from the same table
    // state.
    writeCopy(kOpeningCopy, QStringLiteral("The opening copy \"seatsave.dbf\" could not be written, so Cancel cannot undo "
                                           "this session's changes."));
    writeCopy(kSavedCopy, QStringLiteral("The saved copy \"seathold.dbf\" could not be written, so changes cannot be "
                                         "backed out."));
    // The grid is loaded only after both copies are written.
    m_model->reload();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, ColTheater));
    m_grid->setFocus();
}

void DLGTHEATER::BUTTONCLICK(gui::ControlEvent &event)
{
    const QString name = event.NAME().toUpper();
    if (!name.startsWith(QLatin1String("PUSHBUTTON")))
        return;
    // A cell still being edited is checked and written before any button acts.
    m_grid->__ENDEDITFIELD(13);
    if (name == QLatin1String("PUSHBUTTON1"))
        addBlock();
    else if (name == QLatin1String("PUSHBUTTON2"))
        deleteBlock();
    else if (name == QLatin1String("PUSHBUTTON3"))
        editBlock();
    else if (name == QLatin1String("PUSHBUTTON4"))
        SAVE();
    else if (name == QLatin1String("PUSHBUTTON5"))
        cancel();
    else if (name == QLatin1String("PUSHBUTTON6"))
        return_();
}

void DLGTHEATER::addBlock()
{
    if (!m_files->isOpen())
        return;
    SEATING &t = m_files->table();
    // The new block joins the theater that sorts last.
    QString theater;
    // An empty table gives no theater, and the block is named "New Theater".
    if (t.GOBOTTOM() && !t.EOF_())
        theater = t.THEATER().trimmed();
    // The block reaches the file whole at the commit, or not at all: a kill
    // or a full disk midway never leaves a blank one.
    bool added = t.LOCKAPPEND() && t.APPEND();
    if (added) {
        t.setTHEATER(theater.isEmpty() ? QStringLiteral("New Theater") : theater);
        t.setODDEVENALL(QStringLiteral("B"));
        t.setFIRSTROW(QStringLiteral("A"));
        t.setLASTROW(QStringLiteral("A"));
        added = t.COMMIT();
    }
    // The status is taken before UNLOCKAPPEND, so the reason reported is that of the append or
    // commit.
    const QString why = t.STATUS();
    t.UNLOCKAPPEND();
    if (!added) {
        if (toldItMayShow(QStringLiteral("Add Block"),
                          QStringLiteral("The block could not be added to the seating table for certain: %1").arg(why)))
            return;
        m_model->reload();
        gui::WARNINGBOX(this, QStringLiteral("Add Block"),
                        QStringLiteral("No block could be added to the seating table: %1").arg(why));
        return;
    }
    LCHANGE = true;
    // The record number, not the row, finds the new block after the reload.
    const int record = t.RECNO();
    m_model->reload();
    m_grid->setCurrentIndex(m_model->index(m_model->rowOf(record), ColTheater));
    m_grid->setFocus();
}

void DLGTHEATER::deleteBlock()
{
    const int row = m_grid->currentIndex().row();
    // The block is the one selected now, whatever happens while the question is up.
    const int record = m_model->recordOf(row);
    // A record of 0 or less means no block is selected.
    if (!m_files->isOpen() || record <= 0)
        return;
    if (gui::TEXTBOX(this, QStringLiteral("Delete selected item?"), QStringLiteral("Are you sure you want to delete this line item?"),
                     gui::Buttons::OkCancel, gui::Icon::Question)
        != gui::Reply::Ok)
        return;
    SEATING &t = m_files->table();
    // The RECNO check makes sure the pointer really reached the chosen record before it is marked.
    const bool deleted = t.GOTO(record) && t.RECNO() == record && t.DELETE();
    const QString why = t.STATUS();
    if (deleted) {
        LCHANGE = true;
        // Marked deleted the block is gone; a pack that fails only leaves
        // its bytes in the file until the next one.
        t.PACK();
    } else {
        t.dropChanges(); // a deletion mark not written now must not be written later
    }
    // The may-show case is checked whether or not the deletion succeeded.
    if (toldItMayShow(QStringLiteral("Delete Block"),
                      QStringLiteral("The block could not be removed from the seating table for certain: %1").arg(why)))
        return;
    m_model->reload();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), ColTheater));
    if (!deleted)
        gui::WARNINGBOX(this, QStringLiteral("Delete Block"),
                        QStringLiteral("The block could not be removed from the seating table: %1").arg(why));
}

void DLGTHEATER::editBlock()
{
    int row = m_grid->currentIndex().row();
    // With nothing selected, the first row is edited.
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row < 0)
        return;
    const QModelIndex cell = m_model->index(row, ColTheater);
    m_grid->setFocus();
    m_grid->setCurrentIndex(cell);
    m_grid->edit(cell);
}

void DLGTHEATER::SAVE()
{
    if (!LCHANGE)
        return;
    // The record pointer is remembered and put back after the note closes. Save itself writes no
    // fields, because edits already reach the table cell by cell; it only rewrites the saved copy.
    const int record = m_files->isOpen() ? m_files->table().RECNO() : 0;
    {
        SAVEMSG note(this);
        note.SHOW();
    }
    if (record > 0 && m_files->isOpen())
        m_files->table().GOTO(record);
    // LCHANGE is cleared before the copy, so the changes count as saved even when the copy fails.
    LCHANGE = false;
    // m_saved makes Cancel offer a roll-back even when nothing has changed since this save.
    if (m_files->writeCopy(kSavedCopy))
        m_saved = true;
    else
        gui::WARNINGBOX(this, QStringLiteral("Warning"),
                        QStringLiteral("The changes are saved, but their copy \"seathold.dbf\" could not be written, so "
                                       "later changes cannot be backed out.\n%1")
                            .arg(m_files->failure()));
}

void DLGTHEATER::rollBack(const QString &copy, const QString &missingText)
{
    const SeatingSetupFiles::Rollback outcome = m_files->rollBackTo(copy);
    // The grid shows the table as it now is before any box is up.
    m_model->reload();
    switch (outcome) {
    case SeatingSetupFiles::Rollback::Done:
        break;
    case SeatingSetupFiles::Rollback::CopyMissing:
        gui::WARNINGBOX(this, QStringLiteral("Warning"), missingText);
        break;
    case SeatingSetupFiles::Rollback::Failed:
        gui::WARNINGBOX(this, QStringLiteral("Warning"),
                        missingText + QStringLiteral(" The seating table was left as it was.\n") + m_files->failure());
        break;
    }
}

void DLGTHEATER::cancel()
{
    // Cancel rolls back to the opening copy. LCHANGE is cleared whatever the roll-back's outcome.
    if (LCHANGE || m_saved) {
        if (gui::TEXTBOX(this, QStringLiteral("Changes have been made"), QStringLiteral("Abandon changes made this session?"),
                         gui::Buttons::YesNo, gui::Icon::Question)
            != gui::Reply::Yes)
            return;
        rollBack(kOpeningCopy, QStringLiteral("Old data could not be restored."));
        LCHANGE = false;
    }
    finish();
}

void DLGTHEATER::saveOrBackOut(const QString &question)
{
    if (!LCHANGE)
        return;
    if (gui::TEXTBOX(this, QStringLiteral("Changes have been made and not saved"), question, gui::Buttons::YesNo,
                     gui::Icon::Question)
        == gui::Reply::Yes) {
        SAVE();
    } else {
        // No rolls back to the saved copy: the table as of the last Save, or as it was when the
        // dialog opened.
        rollBack(kSavedCopy, QStringLiteral("Changes could not be backed out."));
        LCHANGE = false;
    }
}

void DLGTHEATER::return_()
{
    saveOrBackOut(QStringLiteral("Save changes before Returning?"));
    finish();
}

bool DLGTHEATER::QUERYCLOSE()
{
    // The question's answer only decides what is kept: the dialog closes.
    saveOrBackOut(QStringLiteral("Save changes before Closing?"));
    return true;
}

void DLGTHEATER::finish()
{
    // Once m_closing is set, reject asks no question before closing.
    m_closing = true;
    if (m_status && m_ownerText)
        m_status(m_ownerText());
    ENDDIALOG(0);
}

void DLGTHEATER::reject()
{
    // The close box and Escape: a cell being edited is written first.
    if (!m_closing) {
        // QUERYCLOSE always returns true, so the early return below is never taken.
        m_grid->__ENDEDITFIELD(13);
        if (!QUERYCLOSE())
            return;
        m_closing = true;
        if (m_status && m_ownerText)
            m_status(m_ownerText());
    }
    gui::Dialog::reject();
}

} // namespace pv::seating
