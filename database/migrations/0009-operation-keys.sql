-- Writes that add money or stock (top-up, liquor deposit and write-off,
-- points exchange) carry a key that the window makes before its first try.
-- The key is stored in the write's own transaction with the history row it
-- made (记录ID, an ID of 记录表): a repeat of a write whose COMMIT answer
-- was lost finds its key and is reported as done instead of applied twice.
CREATE TABLE T_操作键 (
    操作键 VARCHAR(40) NOT NULL PRIMARY KEY,
    操作类型 VARCHAR(20) NOT NULL,
    记录表 VARCHAR(40),
    记录ID BIGINT,
    操作时间 TEXT
);
