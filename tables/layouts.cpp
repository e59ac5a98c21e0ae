#include "tables/layouts.h"

#include "platform/dbf/filejournal.h"
#include "platform/dbf/fileio.h"
#include "platform/dbf/filespec.h"
#include "platform/dbf/folderlock.h"
#include "platform/gui/msgbox.h"

#include <QDir>
#include <QFileInfo>

namespace pv::tables {

QString NETPATH;

QString _GETNETPATH()
{
    const QString table = NETPATH + QStringLiteral("layout.dbf");
    if (pv::dbf::File(table))
        return NETPATH;
    {
        // Another copy's restore or merge may have the table set aside for
        // a moment: waited for as every open waits for it.
        const pv::dbf::FolderShare folder(QFileInfo(table).absoluteFilePath());
        if (!folder.ok()) {
            pv::gui::WARNINGBOX(nullptr, QStringLiteral("Data files in use"), folder.error());
            return NETPATH;
        }
        if (pv::dbf::File(table))
            return NETPATH;
    }
    // Something other than a plain file under the name is no missing folder:
    // say what it is.
    if (const QString what = pv::dbf::io::notOwn(table, pv::dbf::io::Names::Several); !what.isEmpty()) {
        pv::gui::WARNINGBOX(nullptr, QStringLiteral("Data files"), what);
        return NETPATH;
    }
    // A merge or a restore has the table set aside or staged: another copy
    // is at work though the lock file that would have said so is gone.
    const QDir folder = QFileInfo(table).absoluteDir();
    for (const QString &name : {pv::dbf::kJournal, QStringLiteral("layout.olf"), QStringLiteral("layout.dbf") + pv::dbf::kStaged})
        if (QFileInfo::exists(folder.filePath(name))) {
            pv::gui::WARNINGBOX(nullptr, QStringLiteral("Data files in use"),
                                QStringLiteral("Another copy of Pellandrovick is updating the data files; try again "
                                               "when it has finished."));
            return NETPATH;
        }
    pv::gui::WARNINGBOX(nullptr, QStringLiteral("Invalid network path"),
                        QStringLiteral("No data files could be found, local data files will be used."));
    return QString();
}

namespace {

#define PV_TABLE_ROW(NAME, TYPE, WIDTH, DECIMALS) {#NAME, TYPE, WIDTH, DECIMALS},
constexpr FieldRow kLayoutsRows[] = {PV_LAYOUTS_FIELDS(PV_TABLE_ROW)};
#undef PV_TABLE_ROW

const QString kLayoutsHelpPrefix = QStringLiteral("Layouts_");

// "\" followed by the current folder, as a folder ending with a separator.
QString currentFolder()
{
    QString dir = pv::dbf::CurDir();
    while (dir.startsWith(QLatin1Char('\\')) || dir.startsWith(QLatin1Char('/')))
        dir.remove(0, 1);
    QString folder = QStringLiteral("\\") + dir;
    if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('\\');
    return folder;
}

} // namespace

std::span<const FieldRow> LAYOUTS::fieldRows()
{
    return kLayoutsRows;
}

std::vector<FieldDescEntry> LAYOUTS::FIELDDESC()
{
    return fieldDescList(kLayoutsRows, kLayoutsHelpPrefix);
}

std::vector<pv::dbf::FieldDef> LAYOUTS::fieldDefs()
{
    return pv::tables::fieldDefs(kLayoutsRows);
}

OpenPlan LAYOUTS::plan(const OpenArgs &args)
{
    OpenPlan p;
    p.cname = QStringLiteral("LAYOUT.DBF");
    p.sharedMode = true;
    applyModeArgs(p, args);
    p.cdbfpath = _GETNETPATH(); // PREINIT

    if (!isText(args.file)) {
        p.file = pv::dbf::FILESPEC(p.cdbfpath + p.cname);
        return p;
    }
    const QString given = args.file.toString();
    const pv::dbf::FILESPEC defaultFile(p.cdbfpath + p.cname);
    pv::dbf::FILESPEC spec(given);
    if (spec.DRIVE().isEmpty())
        spec.setDRIVE(pv::dbf::CurDrive());
    if (spec.PATH().isEmpty())
        spec.setPATH(currentFolder());
    if (spec.FILENAME().isEmpty())
        spec.setFILENAME(p.cname);
    if (spec.FULLPATH() == defaultFile.FULLPATH()) {
        p.file = spec;
        p.defaultFile = true;
        return p;
    }
    // A network share name keeps its folder only: its completed drive means nothing.
    if (given.startsWith(QStringLiteral("\\\\")))
        p.cdbfpath = spec.PATH();
    else
        p.cdbfpath = spec.DRIVE() + spec.PATH();
    p.cname = spec.FILENAME() + spec.EXTENSION();
    p.file = pv::dbf::FILESPEC(p.cdbfpath + p.cname);
    return p;
}

LAYOUTS::LAYOUTS(const QVariant &file, const QVariant &shared, const QVariant &readOnly, const QVariant &driver)
    : LAYOUTS(plan(OpenArgs{file, shared, readOnly, driver}))
{
}

LAYOUTS::LAYOUTS(const OpenPlan &p)
    : TableServer(p, HYPERLABEL{QStringLiteral("LAYOUTS"), QStringLiteral("Layouts"), QString(), QStringLiteral("Layouts")},
                  FIELDDESC(), INDEXLIST(), IndexRules::Layouts)
{
    setMemoLimit(kMemoLimit);
}

QVariant LAYOUTS::OB(int slot) const
{
    if (slot < 1 || slot > kSlots)
        return {};
    return fieldAt(int(Col::OB1) + slot - 1);
}

QVariant LAYOUTS::OB(int slot, const QVariant &value)
{
    if (slot < 1 || slot > kSlots)
        return {};
    return putAt(int(Col::OB1) + slot - 1, value);
}

QVariant LAYOUTS::OT(int slot) const
{
    if (slot < 1 || slot > kSlots)
        return {};
    return fieldAt(int(Col::OT1) + slot - 1);
}

QVariant LAYOUTS::OT(int slot, const QVariant &value)
{
    if (slot < 1 || slot > kSlots)
        return {};
    return putAt(int(Col::OT1) + slot - 1, value);
}

} // namespace pv::tables
