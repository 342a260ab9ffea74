/*
 * Lays out, measures and paints the rows of a mail list: messages, drafts and a paging row that
 * asks for more. The layout functions work from an item and a width alone, and both the model's
 * height and the delegate's painting call them, so a row is drawn at the size it was measured. A
 * new list is merged into the old one by key, so rows that stay are kept or moved rather than
 * rebuilt. The cached heights run parallel to the items, and every insert, move and removal must
 * be done to both.
 */
#include "views/mail/MailRows.h"

#include "design/Catalog.h"
#include "design/Chip.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "views/mail/MailPieces.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// The layouts measure with these fonts and the painting draws with them; a different font in
// either place would make cut texts and boxes disagree. Unread senders are heavier, so the read
// state changes how much of a name fits.
QFont senderFont(bool unread) { return Theme::font(13, unread ? QFont::DemiBold : QFont::Normal); }
QFont smallFont() { return Theme::font(12); }
QFont subjectFont() { return Theme::font(13, QFont::Medium); }
QFont accountFont() { return Theme::font(11); }
QFont draftToFont() { return Theme::font(13, QFont::Medium); }

// Heights and advances are rounded up to whole pixels, so a box made to a text's natural width is
// not a fraction too narrow and the text is not cut needlessly: an advance of 41.3 gives a box of
// 42.
qreal lineHeight(const QFont &font) { return std::ceil(QFontMetricsF(font).height()); }
qreal advance(const QFont &font, const QString &text) { return std::ceil(QFontMetricsF(font).horizontalAdvance(text)); }
QString cut(const QFont &font, const QString &text, qreal width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, width));
}

// Mail text on one line: line breaks and tabs read as spaces.
QString oneLine(QString text)
{
    // Works on its own copy and swaps one character for one, so the length stays the same; a
    // "\r\n" becomes two spaces.
    for (QChar &c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return text;
}

// At most two lines of `text` wrapped at `width`, the second cut at its end.
QStringList wrapTwo(const QString &text, const QFont &font, qreal width)
{
    // A snippet of nothing but white space ends here with no lines, and the row then leaves out
    // the snippet together with the gap above it.
    const QString flat = oneLine(text).trimmed();
    if (flat.isEmpty() || width <= 0)
        return {};
    QTextLayout layout(flat, font);
    QTextOption option;
    // A word wider than the line, such as a long link, is broken inside instead of running past
    // the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Only the first line goes through the text layout, to learn where it ends. Everything after
    // that point is one string that `cut` shortens, so the ellipsis stands for all the text that
    // is left, not just for a second wrapped line.
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    const int firstEnd = first.textStart() + first.textLength();
    layout.endLayout();
    QStringList lines{flat.left(firstEnd).trimmed()};
    const QString rest = flat.mid(firstEnd).trimmed();
    if (!rest.isEmpty())
        lines << cut(font, rest, width);
    return lines;
}

constexpr qreal padX = 8;
constexpr qreal padY = 12;
constexpr qreal dotSize = 6;
constexpr qreal avatarSize = 32;
constexpr qreal flagSize = 12;

} // namespace

// Identity of a row across updates, without its content, so a message that was changed keeps its
// row. The prefix keeps kinds apart: message 7 is "m7", a draft with the id 7 is "d7". The paging
// row has a fixed key, so a list should hold one at most.
QString MailListItem::key() const
{
    switch (kind) {
    case Kind::message:
        return u"m"_s + QString::number(mail.id);
    case Kind::draft:
        return u"d"_s + draft.id;
    case Kind::paging:
        break;
    }
    return u"more"_s;
}

// --- MailRows ---

QString MailRows::domain(const QString &address)
{
    const QStringList pieces = address.split(u'@', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

QString MailRows::dateText(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    // Both times are turned to local time before their days are compared, so "today" changes at
    // local midnight whatever zone the date was stored in.
    if (date.toLocalTime().date() == now.toLocalTime().date())
        return DisplayText::formatted(date, u"jmm"_s, locale);
    return DisplayText::monthDay(date, locale);
}

QString MailRows::senderText(const MailAddress &from)
{
    return from.name.isEmpty() ? from.address : from.name;
}

// Boxes are relative to the row's own top left corner; painting moves the origin there. Across,
// counted from x0, the dot takes 0 to 6, the avatar 16 to 48, and the text column starts at 58.
// Down, `y` runs through the optional parts, and a part that is missing leaves its box empty and
// takes no space.
MailRows::MessageLayout MailRows::messageLayout(const MailListItem &item, int width)
{
    MessageLayout out;
    const MailSummary &mail = item.mail;
    const qreal left = sideInset;
    const qreal right = width - sideInset;
    const qreal x0 = left + padX;
    const qreal top = padY;
    out.dot = QRectF(x0, top + 15, dotSize, dotSize);
    out.avatar = QRectF(x0 + dotSize + 10, top, avatarSize, avatarSize);
    const qreal textLeft = out.avatar.right() + 10;
    const qreal textRight = right - padX;
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);

    // The top line: sender, domain, a space of at least 4, the flag, the date; 6 apart.
    const QFont sender = senderFont(!mail.isRead);
    // The tallest of the three sets one height for the whole top line, so texts in different
    // fonts, centred in their boxes, line up with the flag.
    const qreal topHeight = std::max({lineHeight(sender), lineHeight(smallFont()), flagSize});
    // The top line is filled from the right: the date gets its full width, then the flag, and the
    // names share what remains.
    const qreal dateWidth = advance(smallFont(), item.date);
    out.date = QRectF(textRight - dateWidth, top, dateWidth, topHeight);
    qreal fixedEnd = out.date.left() - 6;
    if (mail.isFlagged) {
        out.flag = QRectF(fixedEnd - flagSize, top + (topHeight - flagSize) / 2, flagSize, flagSize);
        fixedEnd = out.flag.left() - 6;
    }
    // Takes off the least space of 4 and one more gap of 6: with `fixedEnd` at 200 the names end
    // at 190. In a very narrow row the bound is the text's left edge, which keeps the sender's
    // width from going negative.
    const qreal namesRight = std::max(textLeft, fixedEnd - 4 - 6);
    const QString senderText = oneLine(MailRows::senderText(mail.from));
    const qreal senderWidth = std::min(advance(sender, senderText), namesRight - textLeft);
    out.senderShown = cut(sender, senderText, senderWidth);
    out.sender = QRectF(textLeft, top, senderWidth, topHeight);
    // Without a name the sender text is already the address, so the domain would only repeat it.
    if (!mail.from.name.isEmpty()) {
        const QString domainText = domain(mail.from.address);
        const qreal domainLeft = out.sender.right() + 6;
        // The sender is served first. When it fills the space up to `namesRight`, this comes out
        // as -6 and the domain is left out.
        const qreal domainWidth = std::min(advance(smallFont(), domainText), namesRight - domainLeft);
        if (!domainText.isEmpty() && domainWidth > 0) {
            out.domain = QRectF(domainLeft, top, domainWidth, topHeight);
            out.domainShown = cut(smallFont(), domainText, domainWidth);
        }
    }

    qreal y = top + topHeight + 3;
    const QString subject = mail.subject.isEmpty() ? Catalog::tr("No subject") : oneLine(mail.subject);
    out.subject = QRectF(textLeft, y, textWidth, lineHeight(subjectFont()));
    out.subjectShown = cut(subjectFont(), subject, textWidth);
    y = out.subject.bottom();

    out.snippetLines = wrapTwo(mail.snippet, smallFont(), textWidth);
    if (!out.snippetLines.isEmpty()) {
        y += 3;
        out.snippet = QRectF(textLeft, y, textWidth, lineHeight(smallFont()) * out.snippetLines.size());
        y = out.snippet.bottom();
    }
    // The usual gap of 3 and 4 more above the chip, which is narrowed to the text column when its
    // natural width is larger.
    if (item.step) {
        y += 3 + 4;
        const QSize chip = Chip::naturalSize(*item.step);
        out.chip = QRectF(textLeft, y, std::min<qreal>(chip.width(), textWidth), chip.height());
        y = out.chip.bottom();
    }
    // The line keeps its height even when the item has no account; the address is then empty.
    if (item.showsAccount) {
        y += 3 + 2;
        const qreal height = std::max<qreal>(12, lineHeight(accountFont()));
        out.accountMark = QRectF(textLeft, y + (height - 12) / 2, 12, 12);
        const qreal accountLeft = out.accountMark.right() + 4;
        const QString address = item.account ? item.account->address : QString();
        out.account = QRectF(accountLeft, y, std::max<qreal>(0, textRight - accountLeft), height);
        out.accountShown = cut(accountFont(), address, out.account.width());
        y += height;
    }
    // A short text column doesn't make the row lower than its avatar: that ends at 12 + 32 = 44,
    // so the background is at least 56 high.
    const qreal bottom = std::max(y, out.avatar.bottom()) + padY;
    out.background = QRectF(left, 0, right - left, bottom);
    // The gap between rows belongs to the row's height but not to its background, so the shade of
    // a selected row stops before the next row.
    out.height = int(std::ceil(bottom)) + rowGap;
    return out;
}

MailRows::DraftLayout MailRows::draftLayout(const MailDraft &draft, int width)
{
    DraftLayout out;
    const qreal left = sideInset + 12;
    const qreal right = width - sideInset - 12;
    const qreal top = 12;
    const qreal firstHeight = lineHeight(draftToFont());
    if (draft.byAI) {
        const QString text = Catalog::tr("Written by the AI");
        const qreal w = advance(accountFont(), text);
        out.byAI = QRectF(right - w, top, w, firstHeight);
    }
    // The label at the right keeps its full width and the recipients are cut 8 before it; without
    // the label they may use the whole line.
    const qreal toRight = draft.byAI ? out.byAI.left() - 8 : right;
    const QString to = draft.to.trimmed().isEmpty() ? Catalog::tr("No recipient") : oneLine(draft.to);
    out.to = QRectF(left, top, std::max<qreal>(0, toRight - left), firstHeight);
    out.toShown = cut(draftToFont(), to, out.to.width());
    const QString subject = draft.subject.isEmpty() ? Catalog::tr("No subject") : oneLine(draft.subject);
    out.subject = QRectF(left, out.to.bottom() + 4, std::max<qreal>(0, right - left), lineHeight(smallFont()));
    out.subjectShown = cut(smallFont(), subject, out.subject.width());
    out.height = int(std::ceil(out.subject.bottom() + 12)) + rowGap;
    return out;
}

int MailRows::pagingHeight()
{
    // The same at any width; painting centres the dots at half of this, 20.
    return 12 + 16 + 12;
}

// --- MailListModel ---

void MailListModel::setItems(const QList<MailListItem> &items)
{
    // Turns the old rows into the new list in two passes, keeping the rows whose keys stay. From
    // a, b, c to c, a, d: b is removed, c is moved up to place 0, a is then already in place, and
    // d is inserted at 2. Keys must be unique in `items`: the passes end with exactly the new list
    // because each row that is left has one place of its own.
    QHash<QString, int> wanted;
    for (int i = 0; i < items.size(); ++i)
        wanted.insert(items[i].key(), i);
    // Rows that go, from the end, in runs.
    for (int i = int(m_items.size()) - 1; i >= 0;) {
        if (wanted.contains(m_items[i].key())) {
            --i;
            continue;
        }
        // Neighbouring rows that go are removed with one signal. Working from the end keeps the
        // indexes still to be visited valid.
        int first = i;
        while (first > 0 && !wanted.contains(m_items[first - 1].key()))
            --first;
        beginRemoveRows({}, first, i);
        m_items.remove(first, i - first + 1);
        m_heights.remove(first, i - first + 1);
        endRemoveRows();
        ++m_structural;
        i = first - 1;
    }
    // Then each place in order: the row already there, one moved up from further down, or a new one.
    for (int i = 0; i < items.size(); ++i) {
        const QString key = items[i].key();
        // Places before `i` already match the new list, so a row with this key can only be here or
        // further down.
        if (i < m_items.size() && m_items[i].key() == key) {
            if (!(m_items[i] == items[i])) {
                m_items[i] = items[i];
                // No row is measured at width -1, so the next request measures anew. This is done
                // before dataChanged, as a view may ask for the size while it handles the signal.
                m_heights[i] = {-1, 0};
                const QModelIndex at = index(i);
                Q_EMIT dataChanged(at, at);
                ++m_changed;
            }
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < m_items.size(); ++j)
            if (m_items[j].key() == key) {
                from = j;
                break;
            }
        if (from >= 0) {
            // The source is below the target, so `i` is both the destination Qt expects and the
            // row's final index, and the move is not one of those onto itself that Qt refuses.
            beginMoveRows({}, from, from, {}, i);
            m_items.move(from, i);
            // The measured height travels with its row; a move alone doesn't make it outdated.
            m_heights.move(from, i);
            endMoveRows();
            ++m_structural;
            if (!(m_items[i] == items[i])) {
                m_items[i] = items[i];
                m_heights[i] = {-1, 0};
                Q_EMIT dataChanged(index(i), index(i));
                ++m_changed;
            }
            continue;
        }
        // Earlier steps have filled places 0 to i - 1, so `i` is at most the row count and a valid
        // place to insert.
        beginInsertRows({}, i, i);
        m_items.insert(i, items[i]);
        m_heights.insert(i, {-1, 0});
        endInsertRows();
        ++m_structural;
    }
}

int MailListModel::height(int row, int width) const
{
    // Remembers one width per row: after a resize a row is laid out again when it is next asked
    // for, and later calls at that width are answered from the cache. `row` must be a valid row.
    std::pair<int, int> &cached = m_heights[row];
    if (cached.first == width)
        return cached.second;
    const MailListItem &item = m_items.at(row);
    int height = 0;
    switch (item.kind) {
    case MailListItem::Kind::message:
        height = MailRows::messageLayout(item, width).height;
        break;
    case MailListItem::Kind::draft:
        height = MailRows::draftLayout(item.draft, width).height;
        break;
    case MailListItem::Kind::paging:
        height = MailRows::pagingHeight();
        break;
    }
    cached = {width, height};
    return height;
}

int MailListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, and Qt expects 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant MailListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const MailListItem &item = m_items.at(index.row());
    // The delegate reads whole items from the model, so only the plain text for display and
    // accessibility goes through roles.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return item.kind == MailListItem::Kind::message ? item.mail.subject : item.kind == MailListItem::Kind::draft ? item.draft.subject : QString();
    return {};
}

Qt::ItemFlags MailListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The paging row can't be selected, so a selection holds only messages and drafts.
    return m_items.at(index.row()).kind == MailListItem::Kind::paging ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool MailListModel::canFetchMore(const QModelIndex &parent) const
{
    // The paging row at the end is the sign that there is more; a list without one stops the view
    // from asking.
    return !parent.isValid() && !m_items.isEmpty() && m_items.last().kind == MailListItem::Kind::paging;
}

void MailListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent) && loadMore)
        loadMore();
}

// --- MailRowDelegate ---

MailRowDelegate::MailRowDelegate(MailListModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

QSize MailRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height depends on the width because the snippet wraps, so an option without a rectangle
    // is measured at 380. The row number goes straight to `m_model`, so the view must show that
    // model itself, not a sorted or filtered proxy.
    const int width = option.rect.width() > 0 ? option.rect.width() : 380;
    return {width, m_model->height(index.row(), width)};
}

void MailRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    paintItem(*painter, QRectF(option.rect), m_model->item(index.row()));
}

void MailRowDelegate::paintItem(QPainter &painter, const QRectF &rect, const MailListItem &item)
{
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = int(rect.width());
    // Parts that the layout left out have an empty box or text and end here, so the calls below
    // need no checks of their own.
    const auto text = [&](const QRectF &box, const QFont &font, const QColor &color, const QString &shown,
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        if (box.isEmpty() || shown.isEmpty())
            return;
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(box, int(align) | Qt::TextSingleLine, shown);
    };
    switch (item.kind) {
    case MailListItem::Kind::message: {
        const MailRows::MessageLayout layout = MailRows::messageLayout(item, width);
        const MailSummary &mail = item.mail;
        // Painted before the rest so that the shade lies under the texts and the avatar.
        if (item.selected) {
            QColor shade = Theme::shade.color();
            shade.setAlphaF(0.05f);
            Shapes::fill(painter, layout.background, 10, shade);
        }
        if (!mail.isRead) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::accent());
            painter.drawEllipse(layout.dot);
        }
        MailAvatar::paint(painter, layout.avatar, mail.from);
        text(layout.sender, senderFont(!mail.isRead), Theme::ink.color(), layout.senderShown);
        text(layout.domain, smallFont(), Theme::ink3.color(), layout.domainShown);
        if (!layout.flag.isEmpty())
            Icon::paint(painter, u"flag"_s, layout.flag, Theme::amber.color());
        text(layout.date, smallFont(), Theme::ink3.color(), item.date, Qt::AlignRight | Qt::AlignVCenter);
        text(layout.subject, subjectFont(), Theme::ink.color(), layout.subjectShown);
        // The box was made as line height times line count, so dividing gives the line height
        // back: 32 for two lines is 16 each. Without lines there is nothing to divide by.
        const qreal snippetLine = layout.snippetLines.isEmpty() ? 0 : layout.snippet.height() / layout.snippetLines.size();
        for (int i = 0; i < layout.snippetLines.size(); ++i)
            text(QRectF(layout.snippet.left(), layout.snippet.top() + i * snippetLine, layout.snippet.width(), snippetLine),
                 smallFont(), Theme::ink2.color(), layout.snippetLines[i]);
        if (item.step && !layout.chip.isEmpty())
            Chip::paint(painter, layout.chip, *item.step, Theme::amber);
        if (item.showsAccount) {
            MailAccountMark::paint(painter, layout.accountMark, item.account);
            text(layout.account, accountFont(), Theme::ink3.color(), layout.accountShown);
        }
        break;
    }
    case MailListItem::Kind::draft: {
        const MailRows::DraftLayout layout = MailRows::draftLayout(item.draft, width);
        text(layout.to, draftToFont(), Theme::ink.color(), layout.toShown);
        if (item.draft.byAI)
            text(layout.byAI, accountFont(), Theme::accentText().color(), Catalog::tr("Written by the AI"));
        text(layout.subject, smallFont(), Theme::ink2.color(), layout.subjectShown);
        break;
    }
    case MailListItem::Kind::paging: {
        // A small indicator: three dots across the middle.
        const QPointF centre(width / 2.0, MailRows::pagingHeight() / 2.0);
        painter.setPen(Qt::NoPen);
        // Centres 9 apart with a radius of 2.5 leave 4 between the dots; the middle one is the
        // strongest.
        for (int i = -1; i <= 1; ++i) {
            QColor dot = Theme::ink3.color();
            dot.setAlphaF(i == 0 ? 0.9f : 0.5f);
            painter.setBrush(dot);
            painter.drawEllipse(centre + QPointF(i * 9, 0), 2.5, 2.5);
        }
        break;
    }
    }
    painter.restore();
}

} // namespace zelk
