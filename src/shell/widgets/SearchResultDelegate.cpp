/*
 * Draws each search result row: a title line with the hit count at its right, and below it up to
 * SnippetLines wrapped lines of snippet with the hit highlighted. The row is white, or faint green
 * when selected, with a grey rule at its foot. sizeHint() gives every row the same height, which
 * the panel's uniform item sizes rely on. paint() reads the title, count, snippet and hit span
 * from the model's roles.
 */
#include "shell/widgets/SearchResultDelegate.h"

#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/SearchResultsModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace kvq {

namespace {
// Pixels left round the row's content; also the gap kept between the title and the count.
constexpr int Padding = 6;
const QColor TitleText(32, 32, 32);
const QColor CountText(96, 96, 96);
const QColor SnippetText(48, 48, 48);
const QColor Selected(234, 245, 206); // the chrome's green, faint
const QColor HitBackground(207, 232, 140);
const QColor Rule(224, 224, 224);
} // namespace

SearchResultDelegate::SearchResultDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_titleFont(controls::face(QStringLiteral("Tahoma"), 12, true)),
      m_snippetFont(controls::face(QStringLiteral("Verdana"), 11))
{
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Independent of the row: 2×6 padding, one title line, a 2 px gap and SnippetLines snippet
    // lines. The 2 px matches the offset paint() uses below the title.
    const int height = 2 * Padding + QFontMetrics(m_titleFont).height() + 2 +
                       SnippetLines * QFontMetrics(m_snippetFont).lineSpacing();
    return {option.rect.width(), height};
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // Saved and restored, so the pens and fonts set here do not carry into the next row.
    painter->save();
    const QRect area = option.rect;
    painter->fillRect(area, (option.state & QStyle::State_Selected) ? Selected : QColor(Qt::white));
    painter->setPen(Rule);
    painter->drawLine(area.bottomLeft(), area.bottomRight());
    const QRect inner = area.adjusted(Padding, Padding, -Padding, -Padding);

    // The title, cut to leave room for the count.
    const QString count = SearchResultsModel::hitsText(index.data(SearchResultsModel::HitCountRole).toInt());
    const QFontMetrics titleMetrics(m_titleFont);
    // With an inner width of 400 and a count 60 px wide, 66 px is reserved, and the title is cut
    // with an ellipsis to 334 px so the two never overlap.
    const int countWidth = titleMetrics.horizontalAdvance(count) + Padding;
    painter->setFont(m_titleFont);
    painter->setPen(TitleText);
    const QRect titleLine(inner.left(), inner.top(), inner.width(), titleMetrics.height());
    painter->drawText(titleLine.adjusted(0, 0, -countWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(SearchResultsModel::TitleRole).toString(),
                                              Qt::ElideRight, titleLine.width() - countWidth));
    painter->setFont(m_snippetFont);
    painter->setPen(CountText);
    painter->drawText(titleLine, Qt::AlignRight | Qt::AlignVCenter, count);

    // The snippet, wrapped at words, the hit in bold on the chrome's green.
    QTextLayout layout(index.data(SearchResultsModel::SnippetRole).toString(), m_snippetFont);
    QTextCharFormat hit;
    hit.setFontWeight(QFont::Bold);
    hit.setBackground(HitBackground);
    // The hit's start and length are positions in the snippet text; only that span gets the bold
    // green format.
    layout.setFormats({{index.data(SearchResultsModel::HitStartRole).toInt(),
                        index.data(SearchResultsModel::HitLengthRole).toInt(), hit}});
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    qreal y = 0;
    // At most SnippetLines lines are laid out; the loop stops early when the snippet runs out, and
    // any text beyond is not drawn.
    for (int line = 0; line < SnippetLines; ++line) {
        QTextLine text = layout.createLine();
        if (!text.isValid())
            break;
        text.setLineWidth(inner.width());
        text.setPosition({0, y});
        y += text.height();
    }
    layout.endLayout();
    painter->setPen(SnippetText);
    // Drawn just under the title line, at the 2 px gap sizeHint() allowed for.
    layout.draw(painter, QPointF(inner.left(), titleLine.bottom() + 2));
    painter->restore();
}

} // namespace kvq
