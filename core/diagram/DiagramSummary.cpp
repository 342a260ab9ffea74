/*
 * Copies a diagram's nodes, connections and strokes into three JSON arrays, one pass per list,
 * without changing the diagram or checking one list against another. Required fields go in when
 * each object is built; optional ones are added afterwards only if they are set.
 */
#include "diagram/DiagramSummary.h"

#include <QJsonArray>

namespace zelk {

QJsonObject DiagramSummary::summary(const Diagram &diagram)
{
    QJsonArray nodes;
    for (const DiagramNode &node : diagram.nodes) {
        QJsonObject object{
            {QStringLiteral("id"), node.id},
            {QStringLiteral("type"), node.type},
            {QStringLiteral("text"), node.label()},
            {QStringLiteral("shape"), name(node.shape)},
            {QStringLiteral("x"), node.x},
            {QStringLiteral("y"), node.y},
            {QStringLiteral("width"), node.width},
            {QStringLiteral("height"), node.height},
        };
        // An unset colour leaves the key out instead of writing null, so a reader must test for
        // the key. Edge labels and the other colours follow the same rule.
        if (node.color)
            object.insert(QStringLiteral("color"), *node.color);
        nodes.append(object);
    }

    QJsonArray edges;
    for (const DiagramEdge &edge : diagram.edges) {
        // Both ends are given as node ids, and a connection is listed even when no node has that
        // id.
        QJsonObject object{
            {QStringLiteral("id"), edge.id},
            {QStringLiteral("from"), edge.fromNode},
            {QStringLiteral("to"), edge.toNode},
            {QStringLiteral("line"), name(edge.line)},
            {QStringLiteral("start_arrow"), edge.hasStartArrow},
            {QStringLiteral("end_arrow"), edge.hasEndArrow},
        };
        if (edge.label)
            object.insert(QStringLiteral("label"), *edge.label);
        if (edge.color)
            object.insert(QStringLiteral("color"), *edge.color);
        edges.append(object);
    }

    QJsonArray strokes;
    for (const DiagramStroke &stroke : diagram.strokes) {
        QJsonArray points;
        // Each point stays an array of its own, as in [[1, 2], [3, 4]], and keeps however many
        // numbers it holds, whereas DiagramGeometry::points takes only those with exactly two.
        for (const std::vector<double> &point : stroke.points) {
            QJsonArray numbers;
            for (double coordinate : point)
                numbers.append(coordinate);
            points.append(numbers);
        }
        QJsonObject object{
            {QStringLiteral("id"), stroke.id},
            {QStringLiteral("points"), points},
            {QStringLiteral("width"), stroke.width},
        };
        if (stroke.color)
            object.insert(QStringLiteral("color"), *stroke.color);
        strokes.append(object);
    }

    return QJsonObject{
        {QStringLiteral("nodes"), nodes},
        {QStringLiteral("edges"), edges},
        {QStringLiteral("strokes"), strokes},
    };
}

} // namespace zelk
