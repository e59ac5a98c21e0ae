/*
 * Forwards each DBSERVER call to the DbTable it owns, changing the 1-based field positions callers
 * use into the engine's 0-based ones, and giving zero, empty or a default from structure calls
 * when the table is not open. File names pass through tablePath, which adds .dbf or .ntx to a name
 * without an extension. The free functions check text against the Windows-1252 code page used on
 * disk: asStored shows how text reads back from a field, unstorable lists what would be lost, and
 * unstorableNamed turns that list into a message. A run-wide exclusive flag kept here is read and
 * swapped by the SetExclusive overloads.
 */
#include "platform/dbf/dbserver.h"

#include "platform/dbf/cp1252.h"
#include "platform/dbf/dbtable.h"

#include <QFileInfo>

namespace pv::dbf {

namespace {

// Read and replaced only through the two SetExclusive overloads below.
bool g_exclusive = false;

// A bare name gets the default extension; the result is resolved without
// regard to case in its folder.
QString tablePath(const FILESPEC &file, const QString &defaultExt)
{
    FILESPEC f = file;
    QString local = f.localPath();
    // Only a name without an extension goes through resolvePath; a name that has one comes back as
    // localPath gave it.
    if (f.EXTENSION().isEmpty())
        local = resolvePath(local + defaultExt);
    return local;
}

} // namespace

DBSERVER::DBSERVER(const FILESPEC &file, bool shared, bool readOnly, const QString &driver)
    : d(std::make_unique<DbTable>())
{
    Q_UNUSED(driver); // only DBFNTX exists here
    const QString path = tablePath(file, QStringLiteral(".dbf"));
    // With an empty path no open is tried, so the server stays unopened and STATUS() reports why.
    if (path.isEmpty()) {
        d->status = QStringLiteral("No file name");
        return;
    }
    // The server moves to its first visible record only when the open succeeded; otherwise nothing
    // more is done here.
    if (d->open(path, shared, readOnly))
        d->goTop();
}

DBSERVER::~DBSERVER() = default;

bool DBSERVER::CREATE(const FILESPEC &file, const std::vector<FieldDef> &fields, bool overwrite)
{
    return DbTable::create(tablePath(file, QStringLiteral(".dbf")), fields, overwrite, nullptr);
}

QString DBSERVER::STATUS() const { return d->status; }
bool DBSERVER::isOpen() const { return d->isOpen(); }
bool DBSERVER::isReadOnly() const { return d->readOnly; }
bool DBSERVER::isShared() const { return d->shared; }
QString DBSERVER::fullPath() const { return d->path; }
// A negative limit becomes 0, and then every memo that holds any text reads as too long.
void DBSERVER::setMemoLimit(qint64 bytes) { d->memoLimit = qMax<qint64>(0, bytes); }
QString DBSERVER::MEMODAMAGE() const { return d->memoDamage; }
int DBSERVER::damagedMemos() const { return d->memoDamageCount; }
QStringList DBSERVER::overlappingMemos() { return d->overlappingMemos(); }
QString DBSERVER::checkWhole() { return d->checkWhole(); }

int DBSERVER::FCOUNT() const { return d->isOpen() ? int(d->fields.size()) : 0; }

int DBSERVER::FIELDPOS(const QString &name) const
{
    // Adds 1 to the engine's 0-based position to give the 1-based one callers use.
    return d->isOpen() ? d->fieldPos(name) + 1 : 0;
}

QString DBSERVER::FIELDNAME(int pos) const
{
    if (!d->isOpen() || pos < 1 || pos > int(d->fields.size()))
        return QString();
    return d->fields[size_t(pos - 1)].def.name;
}

FieldDef DBSERVER::fieldDef(int pos) const
{
    if (!d->isOpen() || pos < 1 || pos > int(d->fields.size()))
        return FieldDef{};
    return d->fields[size_t(pos - 1)].def;
}

std::vector<FieldDef> DBSERVER::fields() const
{
    std::vector<FieldDef> out;
    if (d->isOpen())
        for (const Field &f : d->fields)
            out.push_back(f.def);
    return out;
}

bool DBSERVER::GOTOP() { return d->goTop(); }
bool DBSERVER::GOBOTTOM() { return d->goBottom(); }
bool DBSERVER::SKIP(int n) { return d->skip(n); }
bool DBSERVER::GOTO(int recno) { return d->goTo(recno); }
int DBSERVER::RECNO() const { return d->isOpen() ? d->recno() : 0; }
int DBSERVER::RECCOUNT() const { return d->isOpen() ? d->recCount() : 0; }
bool DBSERVER::EOF_() const { return d->eof(); }
bool DBSERVER::BOF_() const { return d->bof(); }
bool DBSERVER::DELETED() const { return d->deleted(); }
bool DBSERVER::LOCATE(const std::function<bool()> &cond) { return d->locate(cond); }
void DBSERVER::SETFILTER(const std::function<bool()> &cond) { d->filter = cond; }
void DBSERVER::CLEARFILTER() { d->filter = nullptr; }

QVariant DBSERVER::FIELDGET(const QString &name) const { return d->get(d->fieldPos(name)); }
QVariant DBSERVER::FIELDGET(int pos) const { return d->get(pos - 1); }

QVariant DBSERVER::FIELDPUT(const QString &name, const QVariant &value)
{
    // The name is turned into a 1-based position, and the positional overload is used, so the
    // status is cleared on both paths.
    return FIELDPUT(d->fieldPos(name) + 1, value);
}

QVariant DBSERVER::FIELDPUT(int pos, const QVariant &value)
{
    // Cleared first, so a status left by an earlier call does not stay after this put.
    d->status.clear();
    return d->put(pos - 1, value);
}

bool DBSERVER::APPEND() { return d->append(); }
bool DBSERVER::LOCKAPPEND() { return d->lockAppend(); }
bool DBSERVER::UNLOCKAPPEND() { return d->unlockAppend(); }
bool DBSERVER::DELETE() { return d->setDeleted(true); }
bool DBSERVER::RECALL() { return d->setDeleted(false); }
bool DBSERVER::COMMIT() { return d->commit(); }
void DBSERVER::dropChanges() { d->dropChanges(); }
bool DBSERVER::failedWriteMayShow() const { return d->unsettled(); }
bool DBSERVER::PACK() { return d->pack(); }
bool DBSERVER::ZAP() { return d->zap(); }
bool DBSERVER::replaceWith(const FILESPEC &source) { return d->replaceFrom(tablePath(source, QStringLiteral(".dbf"))); }
// Durability stays off for a table that is closed or read-only, whatever the caller asks for.
void DBSERVER::setDurable(bool durable) { d->durable = durable && d->isOpen() && !d->readOnly; }
bool DBSERVER::CLOSE() { return d->close(); }
bool DBSERVER::replacedMeanwhile() const { return d->replaced; }

bool DBSERVER::RLOCK(int recno) { return d->rlock(recno); }
bool DBSERVER::UNLOCK(int recno) { return d->unlock(recno); }
bool DBSERVER::FLOCK() { return d->flock(); }

bool DBSERVER::CREATEINDEX(const FILESPEC &file, const QString &keyExpr, bool unique)
{
    return d->createIndex(tablePath(file, QStringLiteral(".ntx")), keyExpr, unique);
}

bool DBSERVER::SETINDEX(const FILESPEC &file)
{
    return d->setIndex(tablePath(file, QStringLiteral(".ntx")));
}

bool DBSERVER::SETORDER(int order) { return d->setOrder(order); }
int DBSERVER::ORDER() const { return d->order(); }
void DBSERVER::CLEARINDEX() { d->clearIndex(); }

bool DBSERVER::COPYDB(const FILESPEC &target, bool overwrite)
{
    return d->copyTo(tablePath(target, QStringLiteral(".dbf")), overwrite);
}

bool DBSERVER::APPENDDB(const FILESPEC &source)
{
    return d->appendFrom(tablePath(source, QStringLiteral(".dbf")));
}

QString asStored(const QString &text, int width)
{
    // A negative width gives an empty buffer. The buffer starts as spaces, so short text comes
    // back padded: "abc" at width 5 reads back as "abc  ".
    QByteArray bytes(qMax(0, width), ' ');
    toCp1252(text, bytes.data(), bytes.size());
    QString s = fromCp1252(bytes);
    // A NUL in the text reads back as a space here.
    s.replace(QChar(0), QChar(u' '));
    return s;
}

QStringList unstorable(const QString &text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, so a character outside the BMP is listed
        // once and not as two halves.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        i += n - 1;
        bool lossless = true;
        char b[2];
        // Only the first byte is converted; lossless tells whether the character has a
        // Windows-1252 byte.
        toCp1252(c, b, 1, &lossless);
        const char16_t u = c.at(0).unicode();
        // NUL and U+001A convert without loss but are listed anyway: a memo holding zeros reads as
        // damage, and 0x1A ends a memo early.
        if ((!lossless || u == 0 || u == 0x1A) && !out.contains(c))
            out << c;
    }
    return out;
}

QString unstorableNamed(const QString &text)
{
    // A pasted paragraph of another script would fill the screen.
    constexpr int kShown = 12;
    const QStringList bad = unstorable(text);
    QStringList shown;
    // Only the first kShown characters are named; the rest are only counted.
    for (const QString &c : bad.mid(0, kShown))
        if (const char32_t u = c.toUcs4().value(0); QChar::isPrint(u))
            shown << u'"' + c + u'"';
        else
            shown << QStringLiteral("U+%1").arg(quint32(u), 4, 16, QChar(u'0')).toUpper();
    QString named = shown.join(QStringLiteral(", "));
    // With 15 unstorable characters, 12 are named and " and 3 more" is added.
    if (bad.size() > kShown)
        named += QStringLiteral(" and %1 more").arg(bad.size() - kShown);
    return named;
}

bool SetExclusive() { return g_exclusive; }

bool SetExclusive(bool exclusive)
{
    // The previous value is returned so a caller can put it back.
    const bool old = g_exclusive;
    g_exclusive = exclusive;
    return old;
}

} // namespace pv::dbf
