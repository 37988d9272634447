-- Assessment items belong to one assessment: 考核ID is the assessment's ID
-- (the items keep the applicant's number too). Items from before go to the
-- applicant's first assessment.
ALTER TABLE E_录用考核项目明细 ADD COLUMN 考核ID BIGINT;

UPDATE E_录用考核项目明细 SET 考核ID =
    (SELECT MIN(a.ID) FROM E_录用考核 a WHERE a.应聘建档编号 = E_录用考核项目明细.应聘建档编号);

DROP INDEX ix_assessitem_applicant;

CREATE INDEX ix_assessitem_assessment ON E_录用考核项目明细 (考核ID);
