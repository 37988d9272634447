-- The database records its schema version: the number of the last migration
-- applied. The loader sets it after each migration, in the same transaction.
CREATE TABLE S_数据库版本 (
    版本号 INTEGER NOT NULL
);

INSERT INTO S_数据库版本 (版本号) VALUES (0);
