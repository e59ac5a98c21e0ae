/*
 * Builds the layout picker from two lists: formats of one family, read from the stock-format
 * table, and the layouts filed under the chosen format in the layout file. The constructor fills
 * both lists, preselects a format and layout, and records any read problem, which PREINIT reports
 * before the dialog is shown. Choosing a format refills the layout list through fillLayouts, and
 * the buttons end the dialog with FID and LDE set, or rename or delete a record in place. CFOR
 * names the format whose layouts are listed, and rename and delete work only on layouts of that
 * format; LRNMDEL records that the file may have changed.
 */
#include "layout/selectlayoutdlg.h"

#include "platform/gui/dialog.h"
#include "drawing/edithelpers.h"
#include "layout/loadform.h"
#include "layout/savelayoutdlg.h"
#include "layout/saveform.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filespec.h"
#include "platform/gui/msgbox.h"
#include "tables/formats.h"
#include "tables/layouts.h"

namespace pv::layout {

namespace {

// Creates a child button placed by geometry; the owner widget takes ownership through the Qt
// parent.
QPushButton *button(QWidget *owner, const QString &name, const QRect &g, const QString &text)
{
    auto *b = new QPushButton(text, owner);
    b->setObjectName(name);
    b->setGeometry(g);
    return b;
}

// Each list sorts its items and allows one selection, so row order is alphabetical by shown text
// rather than file order.
QListWidget *list(QWidget *owner, const QString &name, const QRect &g)
{
    auto *l = new QListWidget(owner);
    l->setObjectName(name);
    l->setGeometry(g);
    l->setSortingEnabled(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return l;
}

QLabel *label(QWidget *owner, const QString &name, const QRect &g, const QString &text)
{
    auto *l = new QLabel(text, owner);
    l->setObjectName(name);
    l->setGeometry(g);
    return l;
}

// A layout file of read-only shared use, filtered to one format.
struct FormatLayouts
{
    // Opened with the read-only flag given by the caller; remove opens it writable with false.
    tables::LAYOUTS file;
    explicit FormatLayouts(const QString &code, bool readOnly = true)
        : file(QVariant(), QVariant(true), QVariant(readOnly))
    {
        const QString c = code;
        // The filter reads through this, so it tests this object's own file; the code is compared
        // trimmed on both sides.
        file.SETFILTER([this, c] { return file.FOID().toString().trimmed() == c.trimmed(); });
        file.GOTOP();
    }
};

// Why the layout file could not be read, or empty. A missing file holds
// no layouts; the designer says so when it looks for it.
QString unreadable(const tables::LAYOUTS &f)
{
    // A status with no text, or no layout.dbf at all, counts as readable: a missing file is shown
    // as an empty list, not as an error.
    if (f.STATUS().isEmpty() || !dbf::File(QStringLiteral("layout.dbf")))
        return {};
    return QStringLiteral("The layout file could not be read.\n") + withMemoFileAdvice(f.STATUS());
}

// Whether the record holds that format and name (trimmed, exact).
bool matches(tables::LAYOUTS &f, const QString &code, const QString &name)
{
    // Both format code and layout name are compared trimmed and case-sensitive, so stored padding
    // does not matter but letter case does.
    return f.FOID().toString().trimmed() == code.trimmed() && f.LODE().toString().trimmed() == name.trimmed();
}

// Locks the current record; Retry/Cancel while refused. False on Cancel.
bool lockWithRetry(tables::LAYOUTS &f, const QString &text)
{
    // Loops until the lock is taken; any reply other than Retry gives up, and the record is then
    // left unlocked.
    while (!f.RLOCK()) {
        const gui::Reply reply = gui::TEXTBOX(nullptr, QStringLiteral("Network lock unattainable"), text,
                                              gui::Buttons::RetryCancel, gui::Icon::Question);
        if (reply != gui::Reply::Retry)
            return false;
    }
    return true;
}

} // namespace

// Geometry is given in dialog units and turned into pixels by gui::dialogUnits, so the fixed size
// follows the dialog font.
DLGSELECTLAYOUT::DLGSELECTLAYOUT(QWidget *owner) : gui::Dialog(owner)
{
    setWindowTitle(QStringLiteral("Select a ticket layout"));
    setFixedSize(gui::dialogUnits(0, 0, 291, 191).size());
    PUSHBUTTON5 = button(this, QStringLiteral("PUSHBUTTON5"), gui::dialogUnits(214, 17, 53, 12), QStringLiteral("&New"));
    FIXEDTEXT1 = label(this, QStringLiteral("FIXEDTEXT1"), gui::dialogUnits(22, 1, 126, 11), QStringLiteral("Selected format:"));
    LISTBOX2 = list(this, QStringLiteral("LISTBOX2"), gui::dialogUnits(21, 12, 168, 52));
    FIXEDTEXT2 = label(this, QStringLiteral("FIXEDTEXT2"), gui::dialogUnits(22, 67, 126, 11), QStringLiteral("Selected layout:"));
    LISTBOX1 = list(this, QStringLiteral("LISTBOX1"), gui::dialogUnits(21, 78, 168, 107));
    PUSHBUTTON1 = button(this, QStringLiteral("PUSHBUTTON1"), gui::dialogUnits(214, 85, 53, 12), QStringLiteral("&Open"));
    PUSHBUTTON2 = button(this, QStringLiteral("PUSHBUTTON2"), gui::dialogUnits(214, 110, 53, 13), QStringLiteral("&Rename"));
    PUSHBUTTON3 = button(this, QStringLiteral("PUSHBUTTON3"), gui::dialogUnits(214, 135, 53, 12), QStringLiteral("&Delete"));
    PUSHBUTTON4 = button(this, QStringLiteral("PUSHBUTTON4"), gui::dialogUnits(214, 159, 53, 12), QStringLiteral("&Cancel"));
    wireControls();
}

// CFOR is set from the caller's format code first, then replaced by the format actually selected
// in the list.
SELECTLAYOUT::SELECTLAYOUT(QWidget *owner, const QString &formatCode, const QString &caption,
                           const QString &family, const QString &lastLayout)
    : DLGSELECTLAYOUT(owner), CFOR(formatCode)
{
    // Blocks the lists' signals while they are filled and rows are set, so no handler reacts to a
    // half-built dialog.
    const QSignalBlocker q1(LISTBOX1), q2(LISTBOX2);
    // Only the first three letters of the family are used to match format codes.
    const QString fam = family.left(3);
    {
        tables::FORMATS formats;
        if (!formats.STATUS().isEmpty())
            m_fileProblem = QStringLiteral("The stock formats could not be read.\n") + formats.STATUS();
        // A family shorter than three letters is padded with blanks, so "T6" matches codes whose
        // first three characters are "T6 ", not every code starting "T6".
        formats.SETFILTER([&] { return formats.FOID().toString().left(3) == fam.leftJustified(3, u' ').left(3); });
        for (formats.GOTOP(); !formats.EOF_(); formats.SKIP()) {
            // The description is shown and the format code kept in UserRole; selectedFormat reads
            // it back trimmed.
            auto *item = new QListWidgetItem(formats.FODE().toString());
            item->setData(Qt::UserRole, formats.FOID().toString());
            LISTBOX2->addItem(item);
        }
        formats.CLOSE();
    }

    QString preselectName = lastLayout;
    QString preselectFormat = formatCode;
    // Without a last layout, the newest layout of the family is preselected; this is skipped when
    // the formats could not be read, since that problem is already recorded.
    if (lastLayout.trimmed().isEmpty() && m_fileProblem.isEmpty()) {
        // The newest layout of the family, by save date and time.
        preselectName.clear();
        preselectFormat.clear();
        tables::LAYOUTS layouts(QVariant(), QVariant(true), QVariant(true));
        m_fileProblem = unreadable(layouts);
        // An empty family is replaced by a fixed three-letter code, so the filter is not a
        // comparison with an empty prefix.
        const QString want = fam.isEmpty() ? QStringLiteral("XXX") : fam;
        layouts.SETFILTER([&] { return layouts.FOID().toString().left(3) == want; });
        // With the date-and-time index, the last record in index order is the newest; if the index
        // cannot be built, the scan below finds it by hand.
        if (layouts.CREATEINDEX(dbf::FILESPEC(QStringLiteral("dt.ntx")), QStringLiteral("DSTAMP+TSTAMP"))) {
            layouts.GOBOTTOM();
        } else {
            QString newest;
            int newestRec = 0;
            for (layouts.GOTOP(); !layouts.EOF_(); layouts.SKIP()) {
                const QString key = layouts.DSTAMP().toString() + layouts.TSTAMP().toString();
                // The first record always starts the search, and ties keep the later record: two
                // records both stamped with the same date and time leave the higher record number
                // chosen.
                if (newestRec == 0 || key >= newest) {
                    newest = key;
                    newestRec = layouts.RECNO();
                }
            }
            if (newestRec)
                layouts.GOTO(newestRec);
        }
        // An empty filtered set leaves the file at EOF or BOF, and then nothing is preselected.
        if (!layouts.EOF_() && !layouts.BOF_()) {
            preselectName = layouts.LODE().toString();
            preselectFormat = layouts.FOID().toString();
        }
        layouts.CLEARINDEX();
        layouts.CLOSE();
    }

    bool chosen = false;
    if (!preselectFormat.trimmed().isEmpty()) {
        // Each row is made current as it is tested, so when nothing matches the last row is left
        // current until the fallback below.
        for (int i = 0; i < LISTBOX2->count(); ++i) {
            LISTBOX2->setCurrentRow(i);
            if (LISTBOX2->item(i)->data(Qt::UserRole).toString().trimmed() == preselectFormat.trimmed()) {
                chosen = true;
                break;
            }
        }
    }
    // Falls back to the first format; with no formats at all, selectedFormat returns an empty
    // string.
    if (!chosen && LISTBOX2->count() > 0)
        LISTBOX2->setCurrentRow(0);
    FID = CFOR = selectedFormat();
    if (m_fileProblem.isEmpty())
        m_fileProblem = fillLayouts(preselectName, true);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    connect(LISTBOX1, &QListWidget::itemDoubleClicked, this, [this] { openLayout(); });
    // A double-click on a format only sets FID; the layout list is refilled through LISTBOXSELECT.
    connect(LISTBOX2, &QListWidget::itemDoubleClicked, this, [this] { FID = selectedFormat(); });
}

QString SELECTLAYOUT::selectedFormat() const
{
    const QListWidgetItem *item = LISTBOX2->currentItem();
    return item ? item->data(Qt::UserRole).toString().trimmed() : QString();
}

QString SELECTLAYOUT::selectedLayout() const
{
    const QListWidgetItem *item = LISTBOX1->currentItem();
    // Returns a null string, not merely empty, when no layout is selected; callers test isNull to
    // see that nothing is chosen.
    return item && item->isSelected() ? item->text() : QString();
}

void SELECTLAYOUT::setLayoutButtons(bool on)
{
    PUSHBUTTON1->setEnabled(on);
    PUSHBUTTON2->setEnabled(on);
    PUSHBUTTON3->setEnabled(on);
}

QString SELECTLAYOUT::fillLayouts(const QString &preselect, bool usePreselect)
{
    // Read-only and filtered to CFOR, so CFOR must be set to the new format before this is called.
    FormatLayouts layouts(CFOR);
    // A list that could not be read stays as it was: shown empty, it would
    // say there are no layouts.
    if (const QString why = unreadable(layouts.file); !why.isEmpty())
        return why;
    const QSignalBlocker quiet(LISTBOX1);
    // Clearing and refilling happen only after the file reads well; on failure the old rows stay.
    LISTBOX1->clear();
    for (; !layouts.file.EOF_(); layouts.file.SKIP())
        LISTBOX1->addItem(layouts.file.LODE().toString());
    layouts.file.CLOSE();
    if (LISTBOX1->count() == 0) {
        setLayoutButtons(false);
        return {};
    }
    setLayoutButtons(true);
    // The first row is chosen when no preselection is wanted, when the name is blank, or when
    // FINDITEMCS returns 0.
    if (!usePreselect || preselect.trimmed().isEmpty() || drawing::FINDITEMCS(LISTBOX1, preselect) == 0)
        LISTBOX1->setCurrentRow(0);
    return {};
}

void SELECTLAYOUT::PREINIT()
{
    if (m_fileProblem.isEmpty())
        return;
    // Lists that could not be read are not shown, nor offered for a choice.
    gui::WARNINGBOX(parentWidget(), QStringLiteral("Layouts not available"), m_fileProblem);
    // Ends with 0, the same result as Cancel, so a caller cannot tell a read failure from a cancel
    // by the result alone.
    ENDDIALOG(0);
}

void SELECTLAYOUT::LISTBOXSELECT(gui::ControlEvent &event)
{
    if (event.control != LISTBOX2)
        return;
    // Kept so a failed read can put both the format and the highlighted row back.
    const QString before = CFOR;
    FID = CFOR = selectedFormat();
    if (const QString why = fillLayouts(QString(), false); !why.isEmpty()) {
        // The list still shows the layouts of the format it had.
        FID = CFOR = before;
        for (int i = 0; i < LISTBOX2->count(); ++i)
            if (LISTBOX2->item(i)->data(Qt::UserRole).toString().trimmed() == before) {
                // Signals are blocked so moving the row back does not trigger another format
                // change.
                const QSignalBlocker quiet(LISTBOX2);
                LISTBOX2->setCurrentRow(i);
            }
        gui::WARNINGBOX(this, QStringLiteral("Layouts not available"),
                        QStringLiteral("The layouts of that format could not be read.\n") + why);
    }
}

void SELECTLAYOUT::BUTTONCLICK(gui::ControlEvent &event)
{
    if (event.name == u"PUSHBUTTON1") {
        openLayout();
    } else if (event.name == u"PUSHBUTTON5") {
        // New needs a format selected; an empty LDE tells the caller to start a new layout.
        if (LISTBOX2->currentItem()) {
            FID = selectedFormat();
            LDE.clear();
            ENDDIALOG(1);
        }
    } else if (event.name == u"PUSHBUTTON2") {
        rename();
    } else if (event.name == u"PUSHBUTTON3") {
        remove();
    } else if (event.name == u"PUSHBUTTON4") {
        ENDDIALOG(0);
    }
}

void SELECTLAYOUT::openLayout()
{
    // Both a format and a selected layout are needed; otherwise Open and a double-click do
    // nothing.
    if (!LISTBOX2->currentItem() || selectedLayout().isNull())
        return;
    FID = selectedFormat();
    LDE = selectedLayout();
    ENDDIALOG(1);
}

void SELECTLAYOUT::rename()
{
    const QString oldName = selectedLayout();
    if (oldName.isNull())
        return;
    // The name's check and its rename are one action: they wait once.
    const dbf::io::BriefWaitBudget oneWait;
    QString typed = oldName;
    // Loops only to ask for another name when the typed one turned out taken; every other outcome
    // returns.
    for (;;) {
        RENAMELAYOUT dialog(this, typed, CFOR);
        if (dialog.SHOW() != 1)
            return;
        // The typed name is kept so that a second prompt starts from it.
        typed = dialog.CNEWNAME;
        RenameOutcome outcome = renameLayoutRecord(CFOR, oldName, typed);
        // Retries the rename itself while the record is locked by another user; Cancel leaves the
        // layout as it was.
        while (outcome.result == RenameResult::Locked) {
            const gui::Reply reply = gui::TEXTBOX(this, QStringLiteral("Network lock unattainable"),
                                                  QStringLiteral("Record can not be renamed at this time."),
                                                  gui::Buttons::RetryCancel, gui::Icon::Question);
            if (reply != gui::Reply::Retry)
                return;
            outcome = renameLayoutRecord(CFOR, oldName, typed);
        }
        switch (outcome.result) {
        case RenameResult::Renamed:
            LRNMDEL = true;
            // The name is padded to kLayoutNameWidth to match the list text; if the list cannot be
            // reread, only the current row's text is changed.
            if (!fillLayouts(typed.leftJustified(kLayoutNameWidth, u' '), true).isEmpty())
                if (QListWidgetItem *item = LISTBOX1->currentItem())
                    item->setText(storedLayoutName(typed).leftJustified(kLayoutNameWidth, u' ')); // not read again
            return;
        case RenameResult::NameTaken:
            // Another copy took the name after the dialog looked: ask again.
            refuseExistingName(this);
            continue;
        case RenameResult::NotFound:
            gui::WARNINGBOX(this, QStringLiteral("Layout not found"),
                            QStringLiteral("Another user renamed or deleted this layout meanwhile."));
            // Rereads the list so the vanished layout disappears from it.
            fillLayouts(QString(), false);
            return;
        case RenameResult::Locked:
        case RenameResult::Busy:
        case RenameResult::Failed:
            if (outcome.mayShow) {
                // The list shows what the layout file holds once it is read anew.
                LRNMDEL = true;
                gui::WARNINGBOX(this, QStringLiteral("Layout perhaps not renamed"), outcome.error);
                fillLayouts(QString(), false);
                return;
            }
            // Without mayShow the rename is known not to have happened, so LRNMDEL stays as it
            // was.
            gui::WARNINGBOX(this, QStringLiteral("Layout not renamed"), outcome.error);
            return;
        }
    }
}

void SELECTLAYOUT::remove()
{
    const QString name = selectedLayout();
    if (name.isNull())
        return;
    const gui::Reply reply = gui::TEXTBOX(this, QStringLiteral("Delete selected card."),
                                          QStringLiteral("The selected card will be permanently deleted."),
                                          gui::Buttons::OkCancel, gui::Icon::Question);
    if (reply != gui::Reply::Ok)
        return;
    // Each flag is reset per attempt except replacedSet, which remembers a replacement seen on any
    // attempt.
    bool found = false, deleted = false, mayShow = false, replacedSet = false;
    QString failure;
    // A restore or an update by another copy may put a new set in place
    // while the layout is deleted: it is deleted again in that set, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        found = deleted = mayShow = false;
        failure.clear();
        const dbf::io::BriefWaitBudget oneWait;
        // Opened writable, unlike the read-only lists.
        FormatLayouts layouts(CFOR, false);
        tables::LAYOUTS &f = layouts.file;
        if (const QString why = unreadable(f); !why.isEmpty()) {
            gui::WARNINGBOX(this, QStringLiteral("Layout not deleted"), why);
            return;
        }
        // Finds the first record of this format with the selected name; none leaves the file at
        // EOF and found false.
        f.LOCATE([&] { return matches(f, CFOR, name); });
        if (!f.EOF_()) {
            // A cancelled lock closes the file and returns without a message or refresh.
            if (!lockWithRetry(f, QStringLiteral("Record can not be deleted at this time."))) {
                f.CLOSE();
                return;
            }
            // The lock reads the record anew: another copy may have renamed it.
            found = matches(f, CFOR, name);
            // Counts as deleted only when both DELETE and COMMIT succeed; otherwise the file's
            // status explains the failure.
            if (found && f.DELETE() && f.COMMIT()) {
                LRNMDEL = true;
                deleted = true;
            } else if (found) {
                failure = f.STATUS();
                mayShow = f.failedWriteMayShow();
            }
            f.UNLOCK();
        }
        // Packing needs the file to itself; while a designer holds it open
        // the record stays deleted, and deleted records are hidden anyway.
        // Other copies that open the file while it is packed wait for it.
        if (deleted && !f.PACK() && f.replacedMeanwhile()) {
            deleted = false;
            failure = f.STATUS();
        }
        const bool replacedNow = f.replacedMeanwhile();
        replacedSet = replacedSet || replacedNow;
        f.CLOSE();
        // Breaks unless the set was replaced during this attempt, so there are at most two
        // attempts.
        if (!replacedNow)
            break;
    }
    const QString notDeleted = QStringLiteral("The layout could not be deleted.");
    // The first matching case decides the single warning: not found after a replacement, not
    // found, uncertain write, then plain failure.
    if (!found && replacedSet)
        gui::WARNINGBOX(this, QStringLiteral("Layout not found"),
                        QStringLiteral("The data files were replaced by a restore or an update from another copy of "
                                       "Pellandrovick meanwhile, and the layout is not among them."));
    else if (!found)
        gui::WARNINGBOX(this, QStringLiteral("Layout not found"),
                        QStringLiteral("Another user renamed or deleted this layout meanwhile."));
    else if (mayShow)
        gui::WARNINGBOX(this, QStringLiteral("Layout perhaps not deleted"),
                        notDeleted + u'\n' + failure + QStringLiteral("\n\n") + mayStillShow());
    else if (!deleted)
        gui::WARNINGBOX(this, QStringLiteral("Layout not deleted"),
                        failure.isEmpty() ? notDeleted : notDeleted + u'\n' + failure);
    // An uncertain write also marks the layouts as changed, since the record may in fact be gone.
    LRNMDEL = LRNMDEL || mayShow;
    if (!fillLayouts(QString(), false).isEmpty() && deleted) {
        // When the list cannot be reread after a real deletion, the current row is removed by hand
        // and the buttons follow the remaining count.
        delete LISTBOX1->currentItem(); // the list could not be read again
        setLayoutButtons(LISTBOX1->count() > 0);
    }
}

} // namespace pv::layout
