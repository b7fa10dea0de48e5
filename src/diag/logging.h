#pragma once
// The error log. Worker threads report the exceptions that end their work here; the entry goes
// to standard error until the monthly error-log file takes it over.

#include <exception>

#include <QString>

void LogException(const std::exception& e, const QString& where);
