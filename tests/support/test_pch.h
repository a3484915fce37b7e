// Precompiled for the test code: the headers of zarn_core's own precompiled header and QtTest's. Only
// headers from outside the project belong here, so that editing a fixture or a page never rebuilds it.
#pragma once

#include "pch.h"

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
