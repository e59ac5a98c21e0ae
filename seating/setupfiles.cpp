/*
 * Manages the seating table that the theater setup holds, and its two copies. The constructor
 * clears what an earlier setup left behind, creates the table when it is missing, then opens it
 * and builds the theater index; a failure in those steps is kept in m_openFailure and makes isOpen
 * false. writeCopy copies the open table to a scratch file and then puts those bytes over the copy
 * through replaceWith. rollBackTo builds a scratch table from a copy and has the open table swap
 * it in. Each file step first goes through refused, which asks the hook and records m_failure when
 * the hook stops it.
 */
#include "seating/setupfiles.h"

#include "platform/dbf/fileio.h"
#include "platform/dbf/filejournal.h"
#include "platform/dbf/filespec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace pv::seating {

namespace {

QString findIn(const QDir &dir, const QString &name)
{
    return pv::dbf::listedPath(dir.filePath(name));
}

QString systemReason()
{
    // errno is read as the last failing call left it; when it is 0, a fixed text is returned
    // instead of an empty or unrelated message.
    return errno != 0 ? dbf::io::systemError() : QStringLiteral("the system gave no reason");
}

QString scratchName(const QString &name)
{
    // completeBaseName drops only the last suffix, so "seatsave.dbf" becomes
    // "seatsave.pvscratch.dbf".
    return QFileInfo(name).completeBaseName() + QStringLiteral(".pvscratch.dbf");
}

} // namespace

void discardSetupScratch(const QString &folder)
{
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    const QString seating = findIn(dir, QStringLiteral("seating.dbf"));
    if (dbf::io::heldOpen(seating))
        return;
    QStringList scratch;
    // The scratch files of both copies and of the seating table are removed by name. Those names,
    // the copies and the index then go to discardLeftovers together.
    for (const QString &name : {kOpeningCopy, kSavedCopy, QStringLiteral("seating.dbf")}) {
        scratch << scratchName(name);
        QFile::remove(findIn(dir, scratchName(name)));
    }
    dbf::discardLeftovers(dbf::FileFolder(dir.path()),
                          scratch + QStringList{kOpeningCopy, kSavedCopy, QStringLiteral("tseat.ntx")},
                          QFileInfo(seating).fileName());
}

SeatingSetupFiles::SeatingSetupFiles(const QString &folder, SetupStepHook hook)
    : m_folder(folder.isEmpty() ? QDir::currentPath() : folder), m_hook(std::move(hook))
{
    const QDir dir(m_folder);
    m_path = findIn(dir, QStringLiteral("seating.dbf"));
    // The cleanup runs before this object opens the table, because discardSetupScratch does
    // nothing while the seating table is held.
    discardSetupScratch(m_folder);
    if (!QFileInfo::exists(m_path))
        SEATING::CREATETABLE(pv::dbf::FILESPEC(m_path));
    openTable();
}

SeatingSetupFiles::~SeatingSetupFiles() = default;

bool SeatingSetupFiles::isOpen() const
{
    // A write that failed leaves its reason in STATUS() but the table open.
    return m_table && m_table->isOpen() && m_openFailure.isEmpty();
}

QString SeatingSetupFiles::status() const
{
    // A failed open or index build takes precedence over whatever the table's status says.
    if (!m_openFailure.isEmpty())
        return m_openFailure;
    return m_table ? m_table->STATUS() : QStringLiteral("The seating table is not open");
}

bool SeatingSetupFiles::step(const QString &what) const
{
    // With no hook, every step goes ahead.
    return !m_hook || m_hook(what);
}

bool SeatingSetupFiles::openTable()
{
    OpenArgs args;
    args.file = m_path;
    // Any earlier table object is replaced, and m_openFailure is set again from the new open.
    m_table = std::make_unique<SEATING>(args);
    m_openFailure = m_table->STATUS();
    if (!m_openFailure.isEmpty())
        return false;
    // Held exclusively, the table is the user's own all the same.
    m_table->setDurable(true);
    // A failure to build the index counts as an open failure, so isOpen reports false even though
    // the file is open.
    m_table->CREATEINDEX(pv::dbf::FILESPEC(QDir(m_folder).filePath(QStringLiteral("tseat.ntx"))),
                         QStringLiteral("THEATER"));
    m_openFailure = m_table->STATUS();
    m_table->GOTOP();
    return m_openFailure.isEmpty();
}

bool SeatingSetupFiles::reopen()
{
    // The old table object is destroyed before the new open, so the file is never held twice.
    m_table.reset();
    return openTable();
}

QString SeatingSetupFiles::scratchPath(const QString &name) const
{
    return QDir(m_folder).filePath(scratchName(name));
}

bool SeatingSetupFiles::refused(const QString &what)
{
    if (step(what))
        return false;
    m_failure = QStringLiteral("could not %1").arg(what);
    return true;
}

bool SeatingSetupFiles::replaceWith(const QString &target, const QString &scratch, const QString &name)
{
    QByteArray bytes;
    QFile f(scratch);
    // The whole scratch file is read into memory. The comma expression stores readAll's result and
    // then checks the read error.
    if (!f.open(QIODevice::ReadOnly) || (bytes = f.readAll(), f.error() != QFileDevice::NoError)) {
        m_failure = f.errorString();
        return false;
    }
    // The hook is asked only after the scratch file has been read, so a refused step leaves the
    // target untouched.
    if (refused(QStringLiteral("replace %1").arg(name)))
        return false;
    // The target keeps its own file mode.
    if (!pv::dbf::io::replaceFile(target, bytes, pv::dbf::io::modeOf(target))) {
        m_failure = systemReason();
        return false;
    }
    return true;
}

bool SeatingSetupFiles::writeCopy(const QString &copyName)
{
    const QString target = findIn(QDir(m_folder), copyName);
    const QString scratch = scratchPath(copyName);
    // Clearing first means failure() describes only this call.
    m_failure.clear();
    bool ok = false;
    if (!isOpen()) {
        m_failure = status();
    } else if (!refused(QStringLiteral("copy %1").arg(copyName))) {
        // COPYDB may move the record pointer. The old record is restored only if it is still in
        // range.
        const int keep = m_table->RECNO();
        ok = m_table->COPYDB(pv::dbf::FILESPEC(scratch), true);
        if (!ok)
            m_failure = m_table->STATUS();
        if (keep > 0 && keep <= m_table->RECCOUNT())
            m_table->GOTO(keep);
    }
    // The copy replaces the target only if COPYDB succeeded. The scratch file is removed on every
    // path.
    ok = ok && replaceWith(target, scratch, copyName);
    QFile::remove(scratch);
    if (!ok)
        QFile::remove(target); // an older copy would roll back to the wrong state
    return ok;
}

SeatingSetupFiles::Rollback SeatingSetupFiles::rollBackTo(const QString &copyName)
{
    const QString copy = findIn(QDir(m_folder), copyName);
    m_failure.clear();
    // A missing copy returns with failure() empty.
    if (!QFileInfo::exists(copy))
        return Rollback::CopyMissing;
    // The copy is this program's own: under its name, nothing else is read.
    // A snapshot may also name it; it is only read.
    if (const QString why = pv::dbf::io::notOwn(copy, pv::dbf::io::Names::OwnLinked); !why.isEmpty()) {
        m_failure = why;
        return Rollback::Failed;
    }
    // The name "seating" gives "seating.pvscratch.dbf", the same scratch name that
    // discardSetupScratch removes for "seating.dbf".
    const QString scratch = scratchPath(QStringLiteral("seating"));
    // The scratch table has the seating table's own fields, filled from the copy.
    bool ok = !refused(QStringLiteral("build from %1").arg(copyName));
    // Overwrite is on, so a scratch file left from before is replaced.
    if (ok && !SEATING::CREATETABLE(pv::dbf::FILESPEC(scratch), true)) {
        m_failure = systemReason();
        ok = false;
    }
    if (ok) {
        // A scratch table: the swap below syncs it whole.
        pv::dbf::DBSERVER built(pv::dbf::FILESPEC(scratch), false, false);
        // The chain stops at the first step that fails, and that step's status becomes the
        // failure.
        ok = built.STATUS().isEmpty() && built.APPENDDB(pv::dbf::FILESPEC(copy)) && built.CLOSE();
        if (!ok)
            m_failure = built.STATUS();
    }
    // The table is swapped while this setup holds it: no other copy can
    // open the old file, or the new one, in between.
    ok = ok && !refused(QStringLiteral("replace seating.dbf"));
    // The swap needs the held table, so a table that is closed fails here with its status as the
    // reason.
    if (ok && !(m_table && m_table->isOpen())) {
        m_failure = status();
        ok = false;
    }
    if (ok && !m_table->replaceWith(pv::dbf::FILESPEC(scratch))) {
        m_failure = m_table->STATUS();
        ok = false;
    }
    QFile::remove(scratch);
    // Done needs the table to be open again after the swap; a swap that succeeds but leaves the
    // table unusable counts as Failed.
    return ok && isOpen() ? Rollback::Done : Rollback::Failed;
}

} // namespace pv::seating
