/*
 * Each add call encodes its value to JSON bytes at once and appends them with the key to
 * m_members, so toJson only joins ready text in insertion order. A nested object is therefore a
 * snapshot: members added to it after addObject do not show up in the parent. Keys are not
 * compared, so adding one twice writes it twice.
 */
#include "orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace orderedjson {

QByteArray encode(const QJsonValue &value)
{
    // QJsonDocument only writes arrays and objects: wrap and cut.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray encodeReal(double value)
{
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) return "null";
    QByteArray text = QByteArray::number(value, 'g', 17);
    // Shortest form that reads back to the same double.
    for (int precision = 1; precision <= 17; ++precision) {
        const QByteArray candidate = QByteArray::number(value, 'g', precision);
        // 0.5 already matches at precision 1, while 0.25 needs 2.
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    if (!text.contains('.') && !text.contains('e') && !text.contains("inf") && !text.contains("nan")) text += ".0";
    return text;
}

} // namespace orderedjson

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const QJsonValue &value)
{
    m_members.emplace_back(key, orderedjson::encode(value));
    return *this;
}

OrderedJsonObject &OrderedJsonObject::addReal(const QString &key, double value)
{
    m_members.emplace_back(key, orderedjson::encodeReal(value));
    return *this;
}

OrderedJsonObject &OrderedJsonObject::addObject(const QString &key, const OrderedJsonObject &object)
{
    m_members.emplace_back(key, object.toJson());
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &[key, value] : m_members) {
        if (!first) out += ',';
        first = false;
        // The key goes through encode as well, which adds the quotes and escapes special
        // characters.
        out += orderedjson::encode(key);
        out += ':';
        out += value;
    }
    out += '}';
    return out;
}
