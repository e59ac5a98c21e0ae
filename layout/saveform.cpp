/*
 * Writes, renames and looks up layout records, holding the file's append lock across each look-up
 * and write so that two copies of the program cannot both take one name. writeLayoutRecord checks
 * the name and texts, then runs writeOnce on a newly opened file, and once more when the file was
 * replaced meanwhile. writeOnce appends a missing record, or overwrites an existing one under its
 * record lock only while its recordVersion matches the caller's. Every path closes the file it
 * opened.
 */
#include "layout/saveform.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/fileio.h"
#include "platform/gui/msgbox.h"
#include "tables/layouts.h"

#include <QCryptographicHash>

namespace pv::layout {

// Hashes the current record, so the caller must stand on the record to be hashed. Each value is
// turned into text and followed by a zero byte, so "ab","c" and "a","bc" give different digests.
QByteArray recordVersion(tables::LAYOUTS &layouts)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    auto add = [&](const QVariant &v) {
        digest.addData(v.toString().toUtf8());
        digest.addData(QByteArrayView("\0", 1));
    };
    add(layouts.DSTAMP());
    add(layouts.TSTAMP());
    add(layouts.XTRA());
    for (int n = 1; n <= kSlotCount; ++n) {
        add(layouts.OB(n));
        add(layouts.OT(n));
    }
    return digest.result();
}

QString storedLayoutName(const QString &layoutName)
{
    // Look-ups trim both sides and compare this stored form, not the typed text.
    return dbf::asStored(layoutName.trimmed(), tables::LAYOUTS::kNameWidth).trimmed();
}

namespace {

QString withReason(const QString &what, const tables::LAYOUTS &layouts)
{
    return layouts.STATUS().isEmpty() ? what : what + u'\n' + layouts.STATUS();
}

// What a write that failed leaves to say: why, and whether it may show.
SaveOutcome failedWrite(const QString &what, const tables::LAYOUTS &layouts)
{
    SaveOutcome out{false, withReason(what, layouts)};
    // The file object says whether the failed write may still show; only then is the mayStillShow
    // note appended after a blank line.
    out.mayShow = layouts.failedWriteMayShow();
    if (out.mayShow)
        out.error += QStringLiteral("\n\n") + mayStillShow();
    return out;
}

} // namespace

QString mayStillShow()
{
    return QStringLiteral("The disk failed while the change was written, and what it had begun could not be taken "
                          "back: the change may still show when the layouts are next read.");
}

namespace {

// writeLayoutRecord on the layout file as layouts opened it.
SaveOutcome writeOnce(tables::LAYOUTS &layouts, const QString &code, const QString &name,
                      const LayoutRecordValues &values, const QByteArray &expectedVersion, bool newName)
{
    if (!layouts.STATUS().isEmpty())
        return {false, QStringLiteral("The layout file can not be opened.\n") + layouts.STATUS()};
    // The look-up and the append are one step: another copy saving the same
    // new name meanwhile waits, and then finds this one's record.
    if (!layouts.LOCKAPPEND()) {
        SaveOutcome busy{false, withReason(QStringLiteral("The layout file is busy; please try again."), layouts)};
        busy.busy = true;
        layouts.CLOSE();
        return busy;
    }
    // Starting from the first record, the search stops on the first record whose trimmed code and
    // name match exactly, letter case included.
    layouts.GOTOP();
    layouts.LOCATE([&] {
        return layouts.FOID().toString().trimmed() == code && layouts.LODE().toString().trimmed() == name;
    });
    const QVariantMap fields = values.fields();
    // End of file after the search means there is no such record, so one is appended while the
    // append lock is still held.
    if (layouts.EOF_()) {
        // Written at the commit, all of it or nothing.
        bool ok = layouts.APPEND();
        ok = ok && layouts.FOID(code).isValid();
        ok = ok && layouts.LODE(name).isValid();
        for (auto it = fields.cbegin(); ok && it != fields.cend(); ++it)
            ok = layouts.FIELDPUT(it.key(), it.value()).isValid();
        // COMMIT stands first so that it is called even after a failed put; the save counts only
        // when every step succeeded.
        ok = layouts.COMMIT() && ok;
        SaveOutcome outcome = ok ? SaveOutcome{true} : failedWrite(QStringLiteral("A new layout record can not be added."), layouts);
        layouts.UNLOCKAPPEND();
        // Re-reading the new record hashes what the file holds; when that re-read fails the save
        // still counts, but with no version.
        if (ok && layouts.GOTO(layouts.RECNO()))
            outcome.version = recordVersion(layouts);
        layouts.CLOSE();
        return outcome;
    }
    layouts.UNLOCKAPPEND();
    // A name meant to be new that is found here was saved by another copy after the caller checked
    // it.
    if (newName) {
        layouts.CLOSE();
        SaveOutcome taken{false, QStringLiteral("Another user saved a layout of this name meanwhile.")};
        taken.nameTaken = true;
        return taken;
    }
    // Asks again after each refused lock, with no limit, until the lock is taken or the user
    // declines.
    while (!layouts.RLOCK()) {
        const gui::Reply reply = gui::TEXTBOX(nullptr, QStringLiteral("Network lock unattainable"),
                                              QStringLiteral("Layout can not be saved at this time."),
                                              gui::Buttons::RetryCancel, gui::Icon::Question);
        if (reply != gui::Reply::Retry) {
            layouts.CLOSE();
            return {false, QStringLiteral("The layout is locked by another user.")};
        }
    }
    // With no expected version, found stays empty too, so the comparison passes and the record is
    // overwritten unchecked.
    const QByteArray found = expectedVersion.isEmpty() ? QByteArray() : recordVersion(layouts);
    // A differing version leaves the record unwritten and hands back, in the outcome, the version
    // now on file.
    if (found != expectedVersion) {
        layouts.UNLOCK();
        layouts.CLOSE();
        SaveOutcome changed{false, QStringLiteral("The layout was saved by someone else since it was opened.")};
        changed.changedElsewhere = true;
        changed.version = found;
        return changed;
    }
    bool ok = true;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        ok = layouts.FIELDPUT(it.key(), it.value()).isValid() && ok;
    ok = layouts.COMMIT() && ok;
    SaveOutcome outcome = ok ? SaveOutcome{true} : failedWrite(QStringLiteral("The layout could not be written."), layouts);
    // Read back from the file, as the next load and save will see it.
    if (ok && layouts.GOTO(layouts.RECNO()))
        outcome.version = recordVersion(layouts);
    layouts.UNLOCK();
    layouts.CLOSE();
    return outcome;
}

} // namespace

// The name is checked as typed, and every text present is checked against kMemoLimit, before the
// file is opened.
SaveOutcome writeLayoutRecord(const QString &formatCode, const QString &layoutName,
                              const LayoutRecordValues &values, const QByteArray &expectedVersion, bool newName)
{
    const QString code = formatCode.trimmed();
    const QString name = storedLayoutName(layoutName);
    // Checked first, so that nothing of the record is written.
    if (const QStringList bad = dbf::unstorable(layoutName); !bad.isEmpty())
        return {false, QStringLiteral("The layout file cannot store the name \"%1\".").arg(layoutName.trimmed())};
    for (const auto &text : values.texts)
        if (text && text->size() > tables::LAYOUTS::kMemoLimit)
            return {false, QStringLiteral("A text of the layout is longer than a layout can hold (1 MB).")};
    const dbf::io::BriefWaitBudget oneWait;
    // Once more when the file was replaced under the save: the look at the
    // folder that found a replacement cut short put the new set in place,
    // and the record is looked up there again by its name.
    for (int tries = 1;; ++tries) {
        tables::LAYOUTS layouts;
        SaveOutcome outcome = writeOnce(layouts, code, name, values, expectedVersion, newName);
        if (tries == 2 || !layouts.replacedMeanwhile())
            return outcome;
    }
}

bool layoutExists(const QString &formatCode, const QString &layoutName, bool ignoreCase)
{
    const QString code = formatCode.trimmed();
    const QString name = storedLayoutName(layoutName);
    tables::LAYOUTS layouts(QVariant(), QVariant(true), QVariant(true));
    if (!layouts.STATUS().isEmpty())
        return false;
    layouts.GOTOP();
    layouts.LOCATE([&] {
        return layouts.FOID().toString().trimmed() == code
               && layouts.LODE().toString().trimmed().compare(name, ignoreCase ? Qt::CaseInsensitive
                                                                               : Qt::CaseSensitive)
                      == 0;
    });
    const bool found = !layouts.EOF_();
    layouts.CLOSE();
    return found;
}

// Checks run in a fixed order under the append lock: new name taken, old name missing, record lock
// refused, record gone after locking. Only after all of them is LODE written.
RenameOutcome renameLayoutRecord(const QString &formatCode, const QString &oldName, const QString &newName)
{
    const QString code = formatCode.trimmed();
    const QString from = storedLayoutName(oldName);
    const QString to = storedLayoutName(newName);
    if (const QStringList bad = dbf::unstorable(newName); !bad.isEmpty())
        return {RenameResult::Failed,
                QStringLiteral("The layout file cannot store the name \"%1\".").arg(newName.trimmed())};
    const dbf::io::BriefWaitBudget oneWait;
    tables::LAYOUTS layouts;
    if (!layouts.STATUS().isEmpty())
        return {RenameResult::Failed, QStringLiteral("The layout file can not be opened.\n") + layouts.STATUS()};
    // Held until the new name is written: another copy's rename or new
    // layout cannot take the name between the look-up and the write.
    if (!layouts.LOCKAPPEND()) {
        const RenameOutcome busy{RenameResult::Busy,
                                 withReason(QStringLiteral("The layout file is busy; please try again."), layouts)};
        layouts.CLOSE();
        return busy;
    }
    // Every return after the append lock goes through here, releasing the record lock, the append
    // lock and the file.
    const auto finish = [&](RenameOutcome outcome) {
        layouts.UNLOCK();
        layouts.UNLOCKAPPEND();
        layouts.CLOSE();
        return outcome;
    };
    const auto ofFormat = [&] { return layouts.FOID().toString().trimmed() == code; };
    const auto named = [&] { return layouts.LODE().toString().trimmed() == from; };
    layouts.GOTOP();
    // Matching without case also finds the layout being renamed, so renaming "Tickets" to
    // "TICKETS", or to itself, gives NameTaken.
    layouts.LOCATE([&] {
        return ofFormat() && layouts.LODE().toString().trimmed().compare(to, Qt::CaseInsensitive) == 0;
    });
    if (!layouts.EOF_())
        return finish({RenameResult::NameTaken, {}});
    layouts.GOTOP();
    layouts.LOCATE([&] { return ofFormat() && named(); });
    if (layouts.EOF_())
        return finish({RenameResult::NotFound, {}});
    if (!layouts.RLOCK())
        return finish({RenameResult::Locked, {}});
    // The lock reads the record anew: a delete may have come first.
    if (layouts.DELETED() || !ofFormat() || !named())
        return finish({RenameResult::NotFound, {}});
    // A failed put or commit is reported as Failed, with the reason and whether the new name may
    // still show.
    if (layouts.LODE(to).isValid() && layouts.COMMIT())
        return finish({RenameResult::Renamed, {}});
    const SaveOutcome failed = failedWrite(QStringLiteral("The layout could not be renamed."), layouts);
    return finish({RenameResult::Failed, failed.error, failed.mayShow});
}

} // namespace pv::layout
