#include "seating/setupfiles.h"

#include "platform/dbf/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pv::seating {

namespace {

QString findIn(const QDir &dir, const QString &name)
{
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

bool readWhole(const QString &path, QByteArray *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *out = f.readAll();
    return f.error() == QFileDevice::NoError;
}

} // namespace

SeatingSetupFiles::SeatingSetupFiles(const QString &folder, SetupStepHook hook)
    : m_folder(folder.isEmpty() ? QDir::currentPath() : folder), m_hook(std::move(hook))
{
    const QDir dir(m_folder);
    m_path = findIn(dir, QStringLiteral("seating.dbf"));
    // Scratch files of an interrupted run are of no use to anyone.
    for (const QString &entry : dir.entryList({QStringLiteral("*.pvscratch.dbf")}, QDir::Files))
        QFile::remove(dir.filePath(entry));
    if (!QFileInfo::exists(m_path))
        SEATING::CREATETABLE(pv::dbf::FILESPEC(m_path));
    openTable();
}

SeatingSetupFiles::~SeatingSetupFiles() = default;

bool SeatingSetupFiles::isOpen() const
{
    return m_table && m_table->STATUS().isEmpty();
}

QString SeatingSetupFiles::status() const
{
    return m_table ? m_table->STATUS() : QStringLiteral("The seating table is not open");
}

bool SeatingSetupFiles::step(const QString &what) const
{
    return !m_hook || m_hook(what);
}

bool SeatingSetupFiles::openTable()
{
    OpenArgs args;
    args.file = m_path;
    m_table = std::make_unique<SEATING>(args);
    if (!m_table->STATUS().isEmpty())
        return false;
    m_table->CREATEINDEX(pv::dbf::FILESPEC(QDir(m_folder).filePath(QStringLiteral("tseat.ntx"))),
                         QStringLiteral("THEATER"));
    m_table->GOTOP();
    return true;
}

QString SeatingSetupFiles::scratchPath(const QString &name) const
{
    return QDir(m_folder).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".pvscratch.dbf"));
}

bool SeatingSetupFiles::writeCopy(const QString &copyName)
{
    const QString target = findIn(QDir(m_folder), copyName);
    const QString scratch = scratchPath(copyName);
    bool ok = isOpen() && step(QStringLiteral("copy %1").arg(copyName));
    const int keep = ok ? m_table->RECNO() : 0;
    ok = ok && m_table->COPYDB(pv::dbf::FILESPEC(scratch), true);
    if (keep > 0 && keep <= m_table->RECCOUNT())
        m_table->GOTO(keep);
    QByteArray bytes;
    ok = ok && readWhole(scratch, &bytes) && step(QStringLiteral("replace %1").arg(copyName))
         && pv::dbf::io::replaceFile(target, bytes, pv::dbf::io::modeOf(target));
    QFile::remove(scratch);
    if (!ok)
        QFile::remove(target); // an older copy would roll back to the wrong state
    return ok;
}

SeatingSetupFiles::Rollback SeatingSetupFiles::rollBackTo(const QString &copyName)
{
    const QString copy = findIn(QDir(m_folder), copyName);
    if (!QFileInfo::exists(copy))
        return Rollback::CopyMissing;
    const QString scratch = scratchPath(QStringLiteral("seating"));
    // The scratch table has the seating table's own fields, filled from the copy.
    bool ok = step(QStringLiteral("build from %1").arg(copyName))
              && SEATING::CREATETABLE(pv::dbf::FILESPEC(scratch), true);
    if (ok) {
        pv::dbf::DBSERVER built(pv::dbf::FILESPEC(scratch), false, false);
        ok = built.STATUS().isEmpty() && built.APPENDDB(pv::dbf::FILESPEC(copy)) && built.CLOSE();
    }
    QByteArray bytes;
    ok = ok && readWhole(scratch, &bytes) && step(QStringLiteral("close seating.dbf"));
    if (ok) {
        m_table.reset(); // the swap needs the file closed
        ok = step(QStringLiteral("replace seating.dbf"))
             && pv::dbf::io::replaceFile(m_path, bytes, pv::dbf::io::modeOf(m_path));
    }
    QFile::remove(scratch);
    if (!m_table)
        openTable();
    return ok && isOpen() ? Rollback::Done : Rollback::Failed;
}

} // namespace pv::seating
