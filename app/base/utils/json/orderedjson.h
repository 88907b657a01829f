#pragma once
// JSON text whose object keys keep the order they were added in (QJsonObject
// sorts them), for stored records whose key order is part of their format.
// Reals are always written with a fraction ("1.0"), whole numbers without.
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class OrderedJsonObject
{
public:
    OrderedJsonObject &add(const QString &key, const QJsonValue &value);
    OrderedJsonObject &addReal(const QString &key, double value);
    OrderedJsonObject &addObject(const QString &key, const OrderedJsonObject &object);

    QByteArray toJson() const;

private:
    std::vector<std::pair<QString, QByteArray>> m_members; // key, encoded value
};

namespace orderedjson {
// The compact JSON encoding of one value (objects inside keep QJsonObject order).
QByteArray encode(const QJsonValue &value);
// A real number that always shows a fraction: 1 -> "1.0", 0.5 -> "0.5".
QByteArray encodeReal(double value);
} // namespace orderedjson
