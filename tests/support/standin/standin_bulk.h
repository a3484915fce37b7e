#pragma once

#include <QString>

struct StandinState;

// Bulk demo data for measuring the console with a large shop (zarn-standin --demo --bulk): after the demo
// data, the demo seller gets `products` more products (copies of the demo ones under new ids and names)
// and the conversation "12" gets `messages` more messages, older than the demo ones; among the newest of
// them every fourth is a photo of its own.
void seedBulkData(StandinState &state, int products = 10000, int messages = 5000);

// A busy marketplace's queues for the moderator: `products` more products waiting for review (copies of
// a waiting demo product, each with a photo of its own address) and `profiles` more seller profiles
// waiting for review.
void seedBulkModeration(StandinState &state, int products, int profiles);
// `companies` more companies of the directory's activity type `activityId`, each with a logo of its own
// address (copies of a demo company of that type under new profile ids and names).
void seedBulkCompanies(StandinState &state, int companies, int activityId = 1);
// The address of a bulk product's photo and of a bulk company's logo, by its number from 1.
QString bulkProductPhotoPath(int number);
QString bulkCompanyLogoPath(int number);
