/*
 * Empty default handlers, so a listener overrides just the download reports it needs.
 */
#include "src/resource/UpgradeManagerDelegate.h"

UpgradeManagerDelegate::~UpgradeManagerDelegate() = default;

void UpgradeManagerDelegate::onError(DataManager::ErrorCode) {}

void UpgradeManagerDelegate::onProgress(int) {}

void UpgradeManagerDelegate::onSuccess() {}
