#include "batch_acceptance.h"

bool BatchAcceptance::isCurrent(const Request &request) const
{
    return _batch && !request.batch.batchId.isEmpty() && request.sender == _batch->sender &&
           request.batch.batchId == _batch->batchId;
}

bool BatchAcceptance::covers(const Request &request, Clock::time_point now) const
{
    if (!isCurrent(request) || !_batch->lastFileEnd) {
        return false;
    }
    const BatchInfo &batch = request.batch;
    // The count the user saw when accepting, not one the sender raises later.
    return request.senderName == _batch->senderName && batch.batchCount == _batch->batchCount &&
           batch.currentIndex >= 1 && batch.currentIndex <= _batch->batchCount &&
           !_batch->received.contains(batch.currentIndex) && now >= *_batch->lastFileEnd &&
           now - *_batch->lastFileEnd <= window;
}

void BatchAcceptance::accepted(const Request &request)
{
    // A position outside 1 to count is no file of the batch the user saw: accepting it answers
    // that request only, or one "yes" would let in one file more than the count.
    const BatchInfo &batch = request.batch;
    if (batch.batchId.isEmpty() || batch.batchCount < 2 || batch.currentIndex < 1 ||
        batch.currentIndex > batch.batchCount) {
        _batch.reset();
        return;
    }
    if (isCurrent(request) && request.batch.batchCount == _batch->batchCount) {
        return;
    }
    _batch = Batch{.sender = request.sender,
                   .batchId = request.batch.batchId,
                   .senderName = request.senderName,
                   .batchCount = request.batch.batchCount};
}

void BatchAcceptance::refused(const Request &request)
{
    if (isCurrent(request)) {
        _batch.reset();
    }
}

void BatchAcceptance::fileReceived(const Request &request, Clock::time_point now)
{
    if (isCurrent(request)) {
        _batch->received.insert(request.batch.currentIndex);
        _batch->lastFileEnd = now;
    }
}

void BatchAcceptance::fileFailed(const Request &request)
{
    if (isCurrent(request)) {
        _batch.reset();
    }
}
