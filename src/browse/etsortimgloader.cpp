#include "browse/etsortimgloader.h"

#include "browse/etimagelistmodel.h"
#include "items/etimage.h"
#include "items/etimagecache.h"

ETSortImgLoader::ETSortImgLoader(ETImageListModel *model, QObject *parent)
    : QThread(parent)
{
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row)
        m_pictures.append(model->data(model->index(row, 0), ETImageListModel::ImageRole).value<ETImage *>());
}

ETSortImgLoader::~ETSortImgLoader()
{
    requestStop();
    wait();
}

void ETSortImgLoader::run()
{
    for (const QPointer<ETImage> &photo : std::as_const(m_pictures)) {
        if (m_stop)
            break;
        // A picture whose file does not answer is passed over; it comes to the cache later.
        if (ETImage *picture = photo.data())
            picture->thumbnail(ETImageCache::kAwaitedRequest);
        emit imageIsLoaded();
    }
    emit ended();
}
