/*
 * Strings cross in both directions as UTF-16 code units with an explicit length, so nothing is
 * re-encoded and embedded zero characters survive; named values are built one at a time and
 * gathered into a sequence.
 */
#pragma once
// Small conversions between Qt and UNO types used throughout the office layer.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <QString>

#include <initializer_list>
#include <utility>

namespace office {

inline rtl::OUString ou(const QString& s)
{
    // The constructor copies the characters, so the result does not depend on the QString living
    // on.
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}

inline QString qs(const rtl::OUString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

inline com::sun::star::beans::PropertyValue prop(const char* name, const com::sun::star::uno::Any& value)
{
    com::sun::star::beans::PropertyValue p;
    // The name must be zero-terminated 7-bit ASCII.
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

inline com::sun::star::uno::Sequence<com::sun::star::beans::PropertyValue>
props(std::initializer_list<com::sun::star::beans::PropertyValue> list)
{
    return com::sun::star::uno::Sequence<com::sun::star::beans::PropertyValue>(list.begin(),
                                                                               static_cast<sal_Int32>(list.size()));
}

} // namespace office
