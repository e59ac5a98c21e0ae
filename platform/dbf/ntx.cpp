/*
 * Reads, keeps and writes single-key B-tree index files made of 1024-byte pages: a header page
 * holding the key expression and layout, then node pages of items, each with a child page offset,
 * a record number and a fixed-width key. Parser turns the key expression text into a KeyExpr tree
 * of field references, STR, UPPER/TRIM and DTOS, and eval applies that tree to a raw record to
 * give a key of fixed size. NtxIndex keeps every entry in memory as a vector sorted by key, then
 * record number, and insert and remove keep that order. load flattens the on-disk tree into the
 * vector with a bounds-checked in-order walk, and save rebuilds the whole tree bottom-up with
 * Builder and replaces the file.
 */
#include "platform/dbf/ntx.h"

#include "platform/dbf/fileio.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <functional>
#include <set>

#include <fcntl.h>

namespace pv::dbf {

namespace {

constexpr int kPage = 1024;
// Bounds the key width, and also any width or decimals given to STR.
constexpr int kMaxKey = 256;
// Written by save; load also accepts 7 and 3.
constexpr quint16 kSignature = 6;

// ---- key expression parser ----------------------------------------------

class Parser
{
public:
    // The text is upper-cased once, so function names match in any letter case. Field names are
    // compared case-insensitively. The fields vector is held by reference and must outlive the
    // parser.
    Parser(const QString &text, const std::vector<Field> &fields) : m_s(text.toUpper()), m_fields(fields) {}

    bool parse(KeyExpr::Node *out, QString *error)
    {
        // A parse also fails when text is left after a full concatenation: "NAME CODE" stops after
        // NAME and leaves "CODE". The comma operator skips trailing blanks before the position is
        // compared.
        if (!concat(out) || (skipWs(), m_i != m_s.size())) {
            if (error)
                *error = QStringLiteral("Invalid key expression: %1").arg(m_s);
            return false;
        }
        return true;
    }

private:
    void skipWs()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }
    bool eat(QChar c)
    {
        skipWs();
        if (m_i < m_s.size() && m_s.at(m_i) == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    QString ident()
    {
        skipWs();
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == u'_'))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }
    // Accepts only a run of digits from 0 to kMaxKey; an empty run fails because toInt reports
    // failure.
    bool integer(int *v)
    {
        skipWs();
        const qsizetype start = m_i;
        while (m_i < m_s.size() && m_s.at(m_i).isDigit())
            ++m_i;
        bool ok = false;
        *v = m_s.mid(start, m_i - start).toInt(&ok);
        return ok && *v >= 0 && *v <= kMaxKey;
    }
    int fieldIndex(const QString &name) const
    {
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].def.name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    // An alias before "->" is read and dropped, and only the name after it is looked up. Memo
    // fields are refused, and the node takes the field's stored width.
    bool fieldRef(KeyExpr::Node *n)
    {
        QString name = ident();
        skipWs();
        if (m_s.mid(m_i, 2) == u"->") { // alias prefix
            m_i += 2;
            name = ident();
        }
        n->kind = KeyExpr::Node::FieldRef;
        n->field = fieldIndex(name);
        if (n->field < 0)
            return false;
        const FieldDef &f = m_fields[size_t(n->field)].def;
        if (f.type == 'M')
            return false;
        n->width = f.width;
        return true;
    }
    // Reads a name and backtracks to a plain field reference when no "(" follows it.
    bool term(KeyExpr::Node *n)
    {
        skipWs();
        const qsizetype save = m_i;
        const QString name = ident();
        if (!eat(u'(')) {
            m_i = save;
            return fieldRef(n);
        }
        // STR takes only N or F fields; its width defaults to 10 and its decimals to 0. With
        // decimals, the width must leave room for a digit and the point: STR(X,5,3) is refused
        // because 3+2>5, while STR(X,5,2) is accepted.
        if (name == u"STR") {
            n->kind = KeyExpr::Node::Str;
            KeyExpr::Node arg;
            if (!fieldRef(&arg))
                return false;
            const FieldDef &f = m_fields[size_t(arg.field)].def;
            if (f.type != 'N' && f.type != 'F')
                return false;
            n->field = arg.field;
            n->width = 10;
            n->decimals = 0;
            if (eat(u',')) {
                if (!integer(&n->width) || n->width < 1)
                    return false;
                if (eat(u',') && !integer(&n->decimals))
                    return false;
            }
            if (n->decimals > 0 && n->decimals + 2 > n->width)
                return false;
        } else if (name == u"UPPER" || name == u"TRIM" || name == u"RTRIM") {
            n->kind = name == u"UPPER" ? KeyExpr::Node::Upper : KeyExpr::Node::Trim;
            KeyExpr::Node arg;
            if (!concat(&arg))
                return false;
            n->width = arg.width;
            n->kids.push_back(std::move(arg));
        } else if (name == u"DTOS") {
            // fieldRef overwrites kind with FieldRef, so kind is set again afterwards. The date's
            // 8 stored bytes are copied unchanged.
            n->kind = KeyExpr::Node::Dtos;
            if (!fieldRef(n) || m_fields[size_t(n->field)].def.type != 'D')
                return false;
            n->kind = KeyExpr::Node::Dtos;
            n->width = 8;
        } else {
            return false;
        }
        return eat(u')');
    }
    // Sums the widths of terms joined by "+" and fails as soon as the running total passes
    // kMaxKey.
    bool concat(KeyExpr::Node *n)
    {
        n->kind = KeyExpr::Node::Concat;
        n->width = 0;
        do {
            KeyExpr::Node t;
            if (!term(&t))
                return false;
            n->width += t.width;
            if (n->width > kMaxKey)
                return false;
            n->kids.push_back(std::move(t));
        } while (eat(u'+'));
        return true;
    }

    QString m_s;
    qsizetype m_i = 0;
    const std::vector<Field> &m_fields;
};

// Blank, unparsable or infinite text counts as zero.
double parseNumber(const char *p, int width)
{
    QByteArray s(p, width);
    s = s.trimmed();
    if (s.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Field bytes start one byte into the record, after its first byte. FieldRef and DTOS copy the
// stored bytes as they are.
void evalNode(const KeyExpr::Node &n, const std::vector<Field> &fields, const char *rec, QByteArray *out)
{
    switch (n.kind) {
    case KeyExpr::Node::FieldRef:
    case KeyExpr::Node::Dtos: {
        const Field &f = fields[size_t(n.field)];
        out->append(rec + 1 + f.offset, f.def.width);
        break;
    }
    case KeyExpr::Node::Str: {
        const Field &f = fields[size_t(n.field)];
        bool fits = false;
        // The fits flag is not consulted, so a value too wide for the STR width becomes that many
        // asterisks.
        out->append(formatNumber(parseNumber(rec + 1 + f.offset, f.def.width), n.width, n.decimals, &fits));
        break;
    }
    case KeyExpr::Node::Upper: {
        QByteArray part;
        evalNode(n.kids.front(), fields, rec, &part);
        // Only ASCII a to z are raised; every other byte passes unchanged.
        for (char &c : part)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        out->append(part);
        break;
    }
    case KeyExpr::Node::Trim: {
        QByteArray part;
        evalNode(n.kids.front(), fields, rec, &part);
        // Only trailing spaces are removed. eval makes up the lost width with padding at the end
        // of the whole key.
        while (!part.isEmpty() && part.back() == ' ')
            part.chop(1);
        out->append(part);
        break;
    }
    case KeyExpr::Node::Concat:
        for (const auto &k : n.kids)
            evalNode(k, fields, rec, out);
        break;
    }
}

// Orders by key bytes, then by record number, which is the order entries are kept in.
bool entryLess(const NtxEntry &a, const QByteArray &key, quint32 recno)
{
    const int c = a.key.compare(key);
    return c < 0 || (c == 0 && a.recno < recno);
}

// A page holds a 2-byte count, m+1 two-byte offsets and m+1 items of key+8 bytes, so m+1 =
// 1022/(key+10), and odd counts above 2 are lowered by one. Key 10 gives 1022/20=51, so m=50; key
// 1 gives 92, so m=91, lowered to 90; key 256 gives 3, so m=2.
quint16 maxItems(int keySize)
{
    int m = (kPage - 2) / (keySize + 10) - 1;
    if (m > 2 && (m & 1))
        --m;
    return quint16(m);
}

// Bottom-up writer of a B-tree over sorted entries.
class Builder
{
public:
    Builder(const std::vector<NtxEntry> &e, int keySize)
        : m_e(e), m_key(keySize), m_item(keySize + 8), m_max(maxItems(keySize))
    {
    }
    QByteArray pages;
    // Writes the subtree for entries [lo, lo+n) and returns its file offset, one page past its
    // index because the header page comes first. A leaf holds its entries and then a closing item
    // with no key. An inner page alternates child subtrees with the entries that separate them and
    // ends with an item that only points to the last child.
    quint32 build(size_t lo, size_t n)
    {
        const size_t page = allocate();
        std::vector<Item> items;
        if (n <= m_max) {
            for (size_t i = 0; i < n; ++i)
                items.push_back({0, m_e[lo + i].recno, &m_e[lo + i].key});
            items.push_back({0, 0, nullptr});
        } else {
            // Finds the lowest height whose capacity holds n, then the fewest children c for which
            // c full children plus c-1 separators reach n. The remaining n-(c-1) entries are
            // spread evenly, and earlier children take one more. With m=2 and n=5: capacity(1)=8,
            // childCap=2, c=8/3=2 and rest=4, giving two children of 2 around entry 2.
            int h = 1;
            while (capacity(h) < n)
                ++h;
            const quint64 childCap = capacity(h - 1);
            const size_t c = size_t((n + 1 + childCap) / (childCap + 1));
            const size_t rest = n - (c - 1);
            size_t cur = lo;
            for (size_t i = 0; i < c; ++i) {
                const size_t sz = rest / c + (i < rest % c ? 1 : 0);
                const quint32 child = build(cur, sz);
                cur += sz;
                if (i + 1 < c) {
                    items.push_back({child, m_e[cur].recno, &m_e[cur].key});
                    ++cur;
                } else {
                    items.push_back({child, 0, nullptr});
                }
            }
        }
        write(page, items);
        return quint32((page + 1) * kPage);
    }
    quint16 maxItem() const { return m_max; }

private:
    struct Item
    {
        quint32 left;
        quint32 recno;
        const QByteArray *key;
    };
    // Counts the entries a tree holds when its root is h levels above the leaves: m for a leaf,
    // then m separators plus m+1 full subtrees. Growth stops past 2^40, so the sum cannot
    // overflow.
    quint64 capacity(int h) const
    {
        quint64 c = m_max;
        for (int i = 0; i < h && c < (quint64(1) << 40); ++i)
            c = m_max + (m_max + 1) * c;
        return c;
    }
    size_t allocate()
    {
        const size_t n = size_t(pages.size() / kPage);
        pages.append(QByteArray(kPage, '\0'));
        return n;
    }
    // The stored count excludes the closing item. All m_max+1 offset slots are filled, used or
    // not, and point at consecutive items after the offset table. Keys are cut to the key size,
    // and a keyless item keeps the zero bytes allocate wrote.
    void write(size_t page, const std::vector<Item> &items)
    {
        char *p = pages.data() + page * kPage;
        qToLittleEndian<quint16>(quint16(items.size() - 1), p);
        const int first = 2 + 2 * (m_max + 1);
        for (int i = 0; i <= m_max; ++i)
            qToLittleEndian<quint16>(quint16(first + i * m_item), p + 2 + 2 * i);
        for (size_t i = 0; i < items.size(); ++i) {
            char *it = p + first + int(i) * m_item;
            qToLittleEndian<quint32>(items[i].left, it);
            qToLittleEndian<quint32>(items[i].recno, it + 4);
            if (items[i].key)
                memcpy(it + 8, items[i].key->constData(), size_t(std::min<qsizetype>(m_key, items[i].key->size())));
        }
    }

    const std::vector<NtxEntry> &m_e;
    int m_key;
    int m_item;
    quint16 m_max;
};

} // namespace

// Prints the value in fixed point with the given decimals, right-aligned in width. A non-finite
// value, or one longer than width, gives width asterisks and sets fits to false. For example,
// 3.14159 at width 6 with 2 decimals gives "  3.14", and 12345.6 at width 5 with 1 decimal gives
// "*****".
QByteArray formatNumber(double value, int width, int decimals, bool *fits)
{
    QByteArray s;
    if (std::isfinite(value)) {
        s = QByteArray::number(value, 'f', decimals);
        // "-0" and "-0.00" are zero.
        if (s.startsWith('-') && s.count('0') + s.count('.') == s.size() - 1)
            s.remove(0, 1);
    }
    *fits = !s.isEmpty() && s.size() <= width;
    if (!*fits)
        return QByteArray(width, '*');
    return QByteArray(width - s.size(), ' ') + s;
}

// Keeps a pointer to fields rather than a copy, because eval reads them later. The vector must
// outlive this key and keep its layout.
bool KeyExpr::parse(const QString &text, const std::vector<Field> &fields, QString *error)
{
    m_fields = &fields;
    m_text = text.trimmed();
    m_root = Node{};
    if (!Parser(m_text, fields).parse(&m_root, error))
        return false;
    m_size = m_root.width;
    if (m_size < 1 || m_size > kMaxKey) {
        if (error)
            *error = QStringLiteral("Key too long: %1").arg(text);
        return false;
    }
    return true;
}

// record points at a whole raw record, leading byte included. The result is always exactly size()
// bytes, padded with spaces or cut.
QByteArray KeyExpr::eval(const char *record) const
{
    QByteArray out;
    out.reserve(m_size);
    evalNode(m_root, *m_fields, record, &out);
    if (out.size() < m_size)
        out.append(QByteArray(m_size - out.size(), ' '));
    out.truncate(m_size);
    return out;
}

// Binary search that needs entries sorted in entryLess order. The 0 passed as the value is unused;
// the comparator captures key and recno. Returns the first position not less than (key, recno), or
// entries.size().
qsizetype NtxIndex::lowerBound(const QByteArray &key, quint32 recno) const
{
    auto it = std::lower_bound(entries.begin(), entries.end(), 0,
                               [&](const NtxEntry &e, int) { return entryLess(e, key, recno); });
    return it - entries.begin();
}

qsizetype NtxIndex::find(const QByteArray &key, quint32 recno) const
{
    const qsizetype p = lowerBound(key, recno);
    if (p < qsizetype(entries.size()) && entries[size_t(p)].recno == recno && entries[size_t(p)].key == key)
        return p;
    return -1;
}

bool NtxIndex::hasKey(const QByteArray &key) const
{
    // Record number 0 sorts before every entry numbered 1 or more, so the bound lands on the first
    // entry with this key, if there is one.
    const qsizetype p = lowerBound(key, 0);
    return p < qsizetype(entries.size()) && entries[size_t(p)].key == key;
}

// On a unique index, a key already present for any record is refused and false is returned.
// Otherwise the entry goes in at its sorted place and the index is marked dirty.
bool NtxIndex::insert(const QByteArray &key, quint32 recno)
{
    if (unique && hasKey(key))
        return false;
    const qsizetype p = lowerBound(key, recno);
    entries.insert(entries.begin() + p, NtxEntry{key, recno});
    dirty = true;
    return true;
}

// Needs the exact key and record pair; when the pair is absent, entries and dirty stay as they
// were.
void NtxIndex::remove(const QByteArray &key, quint32 recno)
{
    const qsizetype p = find(key, recno);
    if (p >= 0) {
        entries.erase(entries.begin() + p);
        dirty = true;
    }
}

// Sorts in entryLess order. For a unique index, std::unique then keeps the first of each key,
// which is its lowest record number.
void NtxIndex::finishBuild()
{
    std::stable_sort(entries.begin(), entries.end(), [](const NtxEntry &a, const NtxEntry &b) {
        const int c = a.key.compare(b.key);
        return c < 0 || (c == 0 && a.recno < b.recno);
    });
    if (unique) {
        auto last = std::unique(entries.begin(), entries.end(),
                                [](const NtxEntry &a, const NtxEntry &b) { return a.key == b.key; });
        entries.erase(last, entries.end());
    }
    dirty = true;
}

bool NtxIndex::save(QString *error) const
{
    const int keySize = expr.size();
    Builder b(entries, keySize);
    // The whole tree is rebuilt from entries; with no entries, the root is one page with count 0.
    const quint32 root = b.build(0, entries.size());

    QByteArray header(kPage, '\0');
    char *h = header.data();
    // The layout is signature at 0, root offset at 4, item and key sizes at 12 and 14, maximum
    // items at 18 and half of that at 20, expression text from 22 and the unique flag at 278.
    qToLittleEndian<quint16>(kSignature, h);
    qToLittleEndian<quint16>(1, h + 2);
    qToLittleEndian<quint32>(root, h + 4);
    qToLittleEndian<quint32>(0, h + 8);
    qToLittleEndian<quint16>(quint16(keySize + 8), h + 12);
    qToLittleEndian<quint16>(quint16(keySize), h + 14);
    qToLittleEndian<quint16>(0, h + 16);
    qToLittleEndian<quint16>(b.maxItem(), h + 18);
    qToLittleEndian<quint16>(quint16(b.maxItem() / 2), h + 20);
    // At most 255 bytes go into the zero-filled header, so the text ends with a zero byte before
    // 278 (22+255=277).
    const QByteArray text = expr.text().toLatin1().left(255);
    memcpy(h + 22, text.constData(), size_t(text.size()));
    h[278] = unique ? 1 : 0;

    // Written beside and renamed into place: a reader never sees half an
    // index. No sync: an index is rebuilt from its table whenever needed.
    if (!io::replaceFile(path, header + b.pages, io::modeOf(path), nullptr, false)) {
        if (error)
            *error = QStringLiteral("Cannot write index %1: %2").arg(path, io::systemError());
        return false;
    }
    return true;
}

std::unique_ptr<NtxIndex> NtxIndex::load(const QString &path, const std::vector<Field> &fields,
                                         quint32 recCount, QString *error)
{
    // Each failure returns null and, when error is given, names the path and the reason.
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Index %1: %2").arg(path, why);
        return nullptr;
    };
    QString why;
    const int fd = io::openOwn(path, O_RDONLY, &why, io::Names::Several);
    QFile f;
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return fail(fd < 0 && errno != ENOENT ? why : QStringLiteral("cannot open"));
    // Files over 2^31 bytes are refused before the whole file is read into memory.
    if (f.size() > qint64(1) << 31)
        return fail(QStringLiteral("too large"));
    const QByteArray data = f.readAll();
    // The file needs a header and at least one node page, in whole pages.
    if (data.size() < 2 * kPage || data.size() % kPage != 0)
        return fail(QStringLiteral("truncated"));
    const char *h = data.constData();
    const quint16 sig = qFromLittleEndian<quint16>(h);
    const quint32 root = qFromLittleEndian<quint32>(h + 4);
    const quint16 itemSize = qFromLittleEndian<quint16>(h + 12);
    const quint16 keySize = qFromLittleEndian<quint16>(h + 14);
    const quint16 maxItem = qFromLittleEndian<quint16>(h + 18);
    if (sig != 6 && sig != 7 && sig != 3)
        return fail(QStringLiteral("bad signature"));
    // Uses the same page layout as maxItems: 2+(maxItem+1)*(itemSize+2) must fit in 1024, so each
    // offset read below can be checked against a single page.
    if (keySize < 1 || keySize > kMaxKey || itemSize != keySize + 8 || maxItem < 2
        || 2 + (maxItem + 1) * (itemSize + 2) > kPage)
        return fail(QStringLiteral("bad header"));
    const QByteArray exprBytes(h + 22, qstrnlen(h + 22, 256));

    auto idx = std::make_unique<NtxIndex>();
    idx->path = path;
    idx->unique = h[278] != 0;
    // The expression is parsed again against fields, and its width must equal the stored key size,
    // otherwise stored keys would not compare with the keys eval makes.
    if (!idx->expr.parse(QString::fromLatin1(exprBytes), fields, &why))
        return fail(why);
    if (idx->expr.size() != keySize)
        return fail(QStringLiteral("key size does not match its expression"));

    std::set<quint32> seen;
    bool ok = true;
    // A file cannot hold more entries than its page count times maxItem, so this caps what the
    // walk collects.
    const quint64 limit = quint64(data.size() / kPage) * maxItem;
    // Walks the tree in order: each item's left child is visited before its entry, and the closing
    // item (i == count) adds only its child. An offset must be page-aligned, past the header,
    // inside the file, at most 40 levels deep and not seen before, so cycles and shared pages fail
    // instead of looping.
    std::function<void(quint32, int)> walk = [&](quint32 off, int depth) {
        if (!ok)
            return;
        if (off % kPage || off < kPage || qint64(off) + kPage > data.size() || depth > 40
            || !seen.insert(off).second) {
            ok = false;
            return;
        }
        const char *p = data.constData() + off;
        const quint16 count = qFromLittleEndian<quint16>(p);
        if (count > maxItem) {
            ok = false;
            return;
        }
        for (int i = 0; i <= count && ok; ++i) {
            const quint16 at = qFromLittleEndian<quint16>(p + 2 + 2 * i);
            if (at < 2 || at + itemSize > kPage) {
                ok = false;
                return;
            }
            const quint32 left = qFromLittleEndian<quint32>(p + at);
            const quint32 recno = qFromLittleEndian<quint32>(p + at + 4);
            if (left)
                walk(left, depth + 1);
            if (i < count && ok) {
                // Record numbers must lie from 1 to recCount.
                if (recno < 1 || recno > recCount || idx->entries.size() >= limit) {
                    ok = false;
                    return;
                }
                idx->entries.push_back({QByteArray(p + at + 8, keySize), recno});
            }
        }
    };
    walk(root, 0);
    if (!ok)
        return fail(QStringLiteral("corrupt page structure"));
    // Sorting again makes entries usable even when the file held keys out of order, and drops
    // duplicate keys of a unique index. The dirty mark that finishBuild sets is then cleared.
    idx->finishBuild();
    idx->dirty = false;
    return idx;
}

} // namespace pv::dbf
