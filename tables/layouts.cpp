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

namespace {

const QString kTable = QStringLiteral("layout.dbf");
const QString kMemo = QStringLiteral("layout.dbt");
const QString kPreviousTable = QStringLiteral("layout.olf");
const QString kPreviousMemo = QStringLiteral("layout.olt");

// What to tell when the layout file or its memo is gone while the copies a
// merge kept of both are there: they are the user's way back, and which
// of them to use is the user's choice, so nothing is renamed here.
QString previousFilesText(bool tableMissing)
{
    const QString missing = tableMissing ? kTable : kMemo;
    const QString left = tableMissing ? kMemo : kTable;
    return QStringLiteral("%1, %2, is missing from the data folder, so your layouts cannot be opened or saved.\n\n"
                          "%3 and %4 hold your layouts as they were before the last merge of delivered updates; "
                          "layouts saved since then are not in them. If you moved %1 away, put it back. To use the "
                          "layouts as they were instead: close Pellandrovick, move %5 out of the data folder if it "
                          "is still there, then rename %3 to %6 and %4 to %7. Pellandrovick renames none of these "
                          "files itself.")
        .arg(missing,
             tableMissing ? QStringLiteral("the file that holds your layouts")
                          : QStringLiteral("the memo file that holds the texts of your layouts"),
             kPreviousTable, kPreviousMemo, left, kTable, kMemo);
}

} // namespace

bool previousLayoutFilesThere()
{
    return pv::dbf::File(NETPATH + kPreviousTable) && pv::dbf::File(NETPATH + kPreviousMemo);
}

QString _GETNETPATH()
{
    const QString table = NETPATH + kTable;
    const QString memo = NETPATH + kMemo;
    // A table without its memo is left to the open to report, unless a
    // merge's copies of both offer a way back.
    const auto whole = [&] { return pv::dbf::File(table) && (pv::dbf::File(memo) || !previousLayoutFilesThere()); };
    if (whole())
        return NETPATH;
    QString caption, text;
    {
        // Another copy's restore or merge may have the table set aside for a
        // moment: waited for as every open waits for it. Held shared, the
        // lock keeps every other copy from having the folder alone, so what
        // is missing meanwhile is not set aside by one at work. It goes
        // before anything is shown, so that no box keeps other copies out.
        const pv::dbf::FolderShare folder(QFileInfo(table).absoluteFilePath());
        const QDir dir = QFileInfo(table).absoluteDir();
        const auto there = [&](const QString &name) {
            return QFileInfo::exists(pv::dbf::resolvePath(dir.filePath(name)));
        };
        if (!folder.ok()) {
            caption = QStringLiteral("Data files in use");
            text = folder.error();
        } else if (whole()) {
            return NETPATH;
        } else if (const QString what = pv::dbf::io::notOwn(pv::dbf::File(table) ? memo : table,
                                                            pv::dbf::io::Names::Several);
                   !what.isEmpty()) {
            // Something other than a plain file under the name is no missing
            // file: say what it is.
            caption = QStringLiteral("Data files");
            text = what;
        } else if (there(pv::dbf::kJournal) || there(kTable + pv::dbf::kStaged)) {
            // Only a restore or a merge at work leaves these: another copy
            // is, though the lock file that would have said so is gone.
            caption = QStringLiteral("Data files in use");
            text = QStringLiteral("Another copy of Pellandrovick is updating the data files; try again when it has "
                                  "finished.");
        } else if (previousLayoutFilesThere()) {
            // The copies every merge keeps are no sign of one at work.
            caption = QStringLiteral("Data files");
            text = previousFilesText(!pv::dbf::File(table));
        } else if (pv::dbf::File(table)) {
            return NETPATH;
        }
    }
    if (!text.isEmpty()) {
        pv::gui::WARNINGBOX(nullptr, caption, text);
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
