// The application's title: it titles the standard boxes.
#pragma once

#include <QString>

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
