// What the spell check says to the user.
#pragma once

#include <QStringView>

namespace spell::text {
inline constexpr QStringView kAddToDictionary = u"Добавить в словарь";
inline constexpr QStringView kSkip = u"Пропустить";
inline constexpr QStringView kNoSuggestions = u"Нет вариантов";
inline constexpr QStringView kNoDictionaries = u"Словари проверки орфографии не найдены: проверка орфографии отключена";
inline constexpr QStringView kUserDictionaryNotSaved = u"Не удалось сохранить словарь пользователя: %1";
}  // namespace spell::text
