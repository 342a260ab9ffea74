/*
 * Sizes a node from its text, lays listed nodes out in layers, and picks the sides where
 * connections meet their nodes. Layout reads each node's width and height, so sizes must be set
 * before positions; facing sides come from the nodes as they stand, so positions come before
 * sides. Nothing is kept between calls: layout writes only x and y, and side filling only sides
 * that are unset.
 */
#include "diagram/DiagramPlacement.h"

#include "diagram/DiagramGeometry.h"
#include "support/Text.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace zelk {

namespace {

constexpr double kLayerGap = 100;
constexpr double kNodeGap = 40;
constexpr double kContentOffset = 100;
constexpr double kCentring = 0.5;
constexpr double kBaseWidth = 40;
constexpr double kCharacterWidth = 8.5;
constexpr double kMinWidth = 160;
constexpr double kMaxWidth = 320;
constexpr double kTextMarginX = 32;
constexpr double kRowHeight = 20;
constexpr double kTextMarginY = 32;
constexpr double kMinHeight = 80;
constexpr double kDiamondFactor = 1.4;

// Lines end only at a bare line feed: CR LF is one character and stays inside its line.
std::vector<qsizetype> lineLengths(const QString &text)
{
    std::vector<qsizetype> lengths;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') && !(i > 0 && text.at(i - 1) == QLatin1Char('\r'))) {
            lengths.push_back(Text::characterCount(text.mid(start, i - start)));
            start = i + 1;
        }
    }
    // The text after the last break counts too, so an empty text gives one line of length 0. The
    // result is never empty, which size() relies on when it reads the maximum.
    lengths.push_back(Text::characterCount(text.mid(start)));
    return lengths;
}

// First node with each id: placement and side filling look nodes up many times.
QHash<QString, qsizetype> firstIndexByID(const Diagram &diagram)
{
    QHash<QString, qsizetype> index;
    index.reserve(qsizetype(diagram.nodes.size()));
    for (qsizetype i = 0; i < qsizetype(diagram.nodes.size()); ++i)
        if (!index.contains(diagram.nodes[i].id))
            index.insert(diagram.nodes[i].id, i);
    return index;
}

} // namespace

QSizeF DiagramPlacement::size(const QString &text, DiagramShape shape)
{
    const std::vector<qsizetype> lengths = lineLengths(text);
    const qsizetype longest = *std::max_element(lengths.begin(), lengths.end());
    // A longest line of 20 characters gives 40 + 8.5 * 20 = 210; one of 100 would give 890, is
    // held to 320 and has to wrap.
    const double width = std::clamp(kBaseWidth + kCharacterWidth * double(longest), kMinWidth, kMaxWidth);
    const double perRow = std::max((width - kTextMarginX) / kCharacterWidth, 1.0);
    double rows = 0;
    // An empty line still takes a row. At width 320 a row holds 288 / 8.5, about 33.9 characters,
    // so 100 characters take 3 rows and the height is 20 * 3 + 32 = 92.
    for (qsizetype length : lengths)
        rows += std::max(1.0, std::ceil(double(length) / perRow));
    const double height = std::max(kRowHeight * rows + kTextMarginY, kMinHeight);
    if (shape == DiagramShape::diamond)
        return QSizeF(width * kDiamondFactor, height * kDiamondFactor);
    return QSizeF(width, height);
}

void DiagramPlacement::place(Diagram &diagram, const QStringList &ids, bool flowingDown)
{
    if (ids.isEmpty())
        return;
    const int n = int(ids.size());
    QHash<QString, int> position;
    for (int i = 0; i < n; ++i)
        if (!position.contains(ids[i]))
            position.insert(ids[i], i);

    // Levels follow only the connections among the nodes being placed.
    std::vector<std::pair<int, int>> links;
    for (const DiagramEdge &edge : diagram.edges) {
        const auto from = position.constFind(edge.fromNode);
        const auto to = position.constFind(edge.toNode);
        if (from != position.constEnd() && to != position.constEnd())
            links.emplace_back(*from, *to);
    }
    std::vector<int> level(n, 0);
    // Each pass pushes a target at least one level past its source. With B to C listed before A to
    // B, C reaches level 2 only in the second pass. The cap of n - 1 stops a cycle from raising
    // levels for ever: two nodes linked both ways both end at level 1.
    for (int pass = 0; pass < n && !links.empty(); ++pass) {
        bool changed = false;
        for (const auto &[from, to] : links) {
            const int raised = std::min(n - 1, std::max(level[to], level[from] + 1));
            if (raised != level[to]) {
                level[to] = raised;
                changed = true;
            }
        }
        // Further passes would change nothing.
        if (!changed)
            break;
    }

    // Existing content: every other node and every stroke with a usable point.
    std::optional<QRectF> existing;
    for (const DiagramNode &node : diagram.nodes) {
        if (!position.contains(node.id))
            existing = existing ? DiagramGeometry::united(*existing, node.frame()) : node.frame().normalized();
    }
    for (const DiagramStroke &stroke : diagram.strokes) {
        if (const auto box = DiagramGeometry::bounds(stroke))
            existing = existing ? DiagramGeometry::united(*existing, *box) : *box;
    }
    double flowStart = 0;
    double crossStart = 0;
    if (existing) {
        // Starts level with the existing content along the flow and 100 past its far edge across
        // it; with no other content, layout starts at 0, 0.
        flowStart = flowingDown ? existing->top() : existing->left();
        crossStart = (flowingDown ? existing->right() : existing->bottom()) + kContentOffset;
    }

    const QHash<QString, qsizetype> index = firstIndexByID(diagram);
    std::map<int, std::vector<DiagramNode *>> layers;
    for (int i = 0; i < n; ++i) {
        const auto found = index.constFind(ids[i]);
        // An id without a node is passed over. The pointers hold only while the node list is
        // neither resized nor copied, so the steps below change nothing but coordinates.
        if (found != index.constEnd())
            layers[level[i]].push_back(&diagram.nodes[*found]);
    }
    auto flowSize = [&](const DiagramNode *node) { return flowingDown ? node->height : node->width; };
    auto crossSize = [&](const DiagramNode *node) { return flowingDown ? node->width : node->height; };

    std::vector<double> extents;
    double widest = -std::numeric_limits<double>::infinity();
    // The map walks levels in ascending order both times, so extents match layers by index. A
    // layer exists only once a node is pushed, so size() - 1 cannot wrap below zero.
    for (const auto &[lvl, layer] : layers) {
        double extent = kNodeGap * double(layer.size() - 1);
        for (const DiagramNode *node : layer)
            extent += crossSize(node);
        extents.push_back(extent);
        widest = std::max(widest, extent);
    }

    double flow = flowStart;
    std::size_t layerIndex = 0;
    for (const auto &[lvl, layer] : layers) {
        // Two nodes 160 across take 160 + 40 + 160 = 360, so a layer with one such node starts
        // (360 - 160) * 0.5 = 100 further in.
        double cross = crossStart + (widest - extents[layerIndex++]) * kCentring;
        double deepest = flowSize(layer.front());
        for (DiagramNode *node : layer) {
            if (flowingDown) {
                node->x = cross;
                node->y = flow;
            } else {
                node->x = flow;
                node->y = cross;
            }
            cross += crossSize(node) + kNodeGap;
            deepest = std::max(deepest, flowSize(node));
        }
        // The deepest node sets the step: heights of 80 and 112 in a downward layer put the next
        // layer 212 further on.
        flow += deepest + kLayerGap;
    }
}

void DiagramPlacement::faceEnds(Diagram &diagram, const QSet<QString> &edgeIDs)
{
    if (edgeIDs.isEmpty())
        return;
    const QHash<QString, qsizetype> index = firstIndexByID(diagram);
    for (DiagramEdge &edge : diagram.edges) {
        if (!edgeIDs.contains(edge.id))
            continue;
        const auto from = index.constFind(edge.fromNode);
        const auto to = index.constFind(edge.toNode);
        if (from == index.constEnd() || to == index.constEnd())
            continue;
        const auto [fromSide, toSide] = DiagramGeometry::facingSides(diagram.nodes[*from], diagram.nodes[*to]);
        // Each end is tested separately, so a side already set survives when only the other is
        // filled.
        if (!edge.fromSide)
            edge.fromSide = fromSide;
        if (!edge.toSide)
            edge.toSide = toSide;
    }
}

} // namespace zelk
