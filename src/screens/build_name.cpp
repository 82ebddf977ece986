/*
 * Trims the build name passed in through a macro and falls back to a fixed text when nothing but
 * whitespace is left.
 */
#include "screens/build_name.h"

#include "screens/screen_texts.h"

#ifndef ALBRISA_BUILD_NAME
#define ALBRISA_BUILD_NAME ""
#endif

namespace albrisa {

QString buildNameText(std::string_view compiled) {
    const QString name = QString::fromUtf8(compiled.data(), qsizetype(compiled.size())).trimmed();
    return name.isEmpty() ? texts::info::unknownBuild : name;
}

QString buildName() {
    return buildNameText(ALBRISA_BUILD_NAME);
}

} // namespace albrisa
