// The application's title: it names the program to the desktop and titles the standard boxes.
#pragma once

#include <QString>

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
